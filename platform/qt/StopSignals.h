#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace qm::qt {

// SIGTERM, SIGINT and SIGHUP, which would end the process where it stands,
// become one call from the event loop, so that the program ends the way Exit
// ends it. The handler only writes the signal's number to a socket pair (the
// one thing a handler may safely do); the event loop reads it. While one
// instance lives, it holds the three signals; its destruction gives them back.
class StopSignals final : public QObject {
  public:
    using Handler = std::function<void(int signal)>;

    explicit StopSignals(Handler onSignal);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signals taken.
    static const int kSignals[3];

  private:
    void Drain();

    Handler m_onSignal;
    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace qm::qt
