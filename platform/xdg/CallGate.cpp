/*
 * Admit finds or makes the caller's record, drops the call if too many answers are unproven, and
 * otherwise charges a token bucket and counts one more answer. Proof gives that count back when a
 * Ping is answered. The two must be paired: proofAsked stays set on a record until Proof reports
 * an outcome, and meanwhile Admit asks for no other Ping.
 */
#include "CallGate.h"

#include <algorithm>

namespace qm::qt {

CallGate::Peer& CallGate::Find(const std::string& name) {
    auto it =
        std::find_if(m_peers.begin(), m_peers.end(), [&](const Peer& p) { return p.name == name; });
    if (it != m_peers.end()) {
        m_peers.splice(m_peers.begin(), m_peers, it);
    } else {
        if (m_peers.size() >= kMostPeers) m_peers.pop_back();
        m_peers.push_front(Peer{name, {}, {}, 0, 0, false});
    }
    return m_peers.front();
}

void CallGate::Asked(Peer& peer) {
    peer.proofAsked = true;
    peer.unprovenAtAsk = peer.unproven;
}

bool CallGate::Take(Bucket& bucket, Rate rate, std::int64_t nowMs) {
    if (bucket.tokens < 0) {
        bucket.tokens = rate.burst;
    } else if (nowMs > bucket.atMs) {
        // At 4 tokens a second, 250 ms gives back one click; the cap is the burst.
        bucket.tokens =
            std::min<double>(rate.burst, bucket.tokens + static_cast<double>(nowMs - bucket.atMs) *
                                                             rate.perSecond / 1000.0);
    }
    // If the time steps back, the later stamp stays, so no interval is credited twice.
    bucket.atMs = std::max(bucket.atMs, nowMs);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

CallGate::Decision CallGate::Admit(const std::string& name, Kind kind, std::int64_t nowMs) {
    Peer& peer = Find(name);
    if (peer.unproven >= kMostUnproven) {
        // Asked again only once the last question has had its answer or its timeout.
        const bool ask = !peer.proofAsked;
        if (ask) Asked(peer);
        return {Verdict::Drop, ask};
    }
    const bool taken = Take(kind == Kind::Click ? peer.clicks : peer.reads,
                            kind == Kind::Click ? kClicks : kReads, nowMs);
    // A refusal counts too, since it also sends the peer a reply.
    ++peer.unproven;
    const bool ask = peer.unproven >= kProofAfter && !peer.proofAsked;
    if (ask) Asked(peer);
    return {taken ? Verdict::Answer : Verdict::Refuse, ask};
}

void CallGate::Proof(const std::string& name, bool answered) {
    auto it =
        std::find_if(m_peers.begin(), m_peers.end(), [&](const Peer& p) { return p.name == name; });
    if (it == m_peers.end()) return;
    // Cleared on failure too, so a later Admit can ask again. With 32 unproven at the ask and 50
    // now, an answer leaves 18.
    it->proofAsked = false;
    // Answers sent after the Ping may still be unread.
    if (answered) it->unproven -= std::min(it->unproven, it->unprovenAtAsk);
}

}  // namespace qm::qt
