#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace qm::qt {

// Which calls a D-Bus peer gets answered, so that no peer can flood the
// program: each peer has a rate for clicks and one for reads (token buckets),
// and a peer that has been answered many times must show that it reads its
// answers (it answers a Ping) before it gets more. A peer that never reads
// would otherwise have every answer kept for it, by the bus and then by us,
// until nobody gets one. Times in milliseconds; no clock of its own.
class CallGate {
  public:
    enum class Kind { Click, Read };
    enum class Verdict {
        Answer,  // carry the call out
        Refuse,  // too fast: a short error, the call is not carried out
        Drop,    // the peer does not read: no answer at all
    };
    struct Decision {
        Verdict verdict;
        bool askProof;  // send the peer a Ping now and report its answer
    };

    struct Rate {
        int burst;
        int perSecond;
    };
    // A human clicks a few times a second; a host reads the tip once a second
    // and a few properties on each change.
    static constexpr Rate kClicks{8, 4};
    static constexpr Rate kReads{64, 32};
    // Answers a peer gets before it is asked to prove that it reads, and the
    // most it gets while the proof is outstanding.
    static constexpr int kProofAfter = 32;
    static constexpr int kMostUnproven = 128;
    // Peers remembered; the one heard from least recently is forgotten first.
    static constexpr std::size_t kMostPeers = 64;

    // A call of the kind from the peer (its unique bus name) at nowMs.
    Decision Admit(const std::string& peer, Kind kind, std::int64_t nowMs);
    // The peer answered the Ping (true) or did not (false: an error, a timeout).
    void Proof(const std::string& peer, bool answered);

    std::size_t Peers() const { return m_peers.size(); }

  private:
    struct Bucket {
        double tokens = -1;  // full on first use
        std::int64_t atMs = 0;
    };
    struct Peer {
        std::string name;
        Bucket clicks, reads;
        int unproven = 0;       // answers since the last proof
        int unprovenAtAsk = 0;  // of which the Ping came after these
        bool proofAsked = false;
    };
    Peer& Find(const std::string& name);
    static void Asked(Peer& peer);
    static bool Take(Bucket& bucket, Rate rate, std::int64_t nowMs);

    std::list<Peer> m_peers;  // most recently heard first
};

}  // namespace qm::qt
