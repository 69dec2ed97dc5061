/*
 * Decides for each incoming D-Bus call whether its slot may go on: Let() puts the sender and the
 * time to the CallGate and acts on the verdict, while AskProof() pings the sender and later feeds
 * the outcome back to the same CallGate.
 */
#include "PeerGate.h"

#include <chrono>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace qm::qt {

namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PeerGate::PeerGate(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool PeerGate::Let(const QDBusContext& call, CallGate::Kind kind) {
    // The program's own calls (tests, a look at itself) are not a peer's.
    if (!call.calledFromDBus()) return true;
    const QString peer = call.message().service();
    // No sender name, or the connection's own unique name, means that the call did not come from
    // another peer.
    if (peer.isEmpty() || peer == m_bus.baseService()) return true;
    const CallGate::Decision d = m_gate.Admit(peer.toStdString(), kind, NowMs());
    // The Ping goes out whatever the verdict is, and the verdict does not wait for it.
    if (d.askProof) AskProof(peer);
    switch (d.verdict) {
        case CallGate::Verdict::Answer:
            return true;
        case CallGate::Verdict::Refuse:
            call.sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many calls"));
            return false;
        case CallGate::Verdict::Drop:
            // Without this, Qt would send an empty reply by itself as soon as the slot returns.
            call.setDelayedReply(true);  // and never answered
            return false;
    }
    return false;
}

void PeerGate::AskProof(const QString& peer) {
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        peer, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping"));
    // A Ping unanswered after 5000 ms ends as an error, so it reaches Proof() as false, like any
    // error reply.
    auto* watch = new QDBusPendingCallWatcher(m_bus.asyncCall(ping, kProofTimeoutMs), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this,
            [this, peer](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                m_gate.Proof(peer.toStdString(), !w->isError());
            });
}

}  // namespace qm::qt
