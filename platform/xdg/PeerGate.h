#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include "CallGate.h"

namespace qm::qt {

// The CallGate at work on the exported objects' calls: a slot asks Let()
// first and returns at once when refused; the gate has sent the error, or
// made sure that no answer goes out at all. Its Pings go out on the bus.
class PeerGate final : public QObject {
  public:
    static constexpr int kProofTimeoutMs = 5000;

    explicit PeerGate(QDBusConnection bus);

    // Whether the call that the context carries is to be carried out.
    bool Let(const QDBusContext& call, CallGate::Kind kind);

  private:
    void AskProof(const QString& peer);

    QDBusConnection m_bus;
    CallGate m_gate;
};

}  // namespace qm::qt
