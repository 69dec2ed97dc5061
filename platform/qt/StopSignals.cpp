/*
 * Turns stop signals into calls of m_onSignal from the event loop. OnStopSignal writes a byte to
 * m_fds[0], m_notifier sees it arrive at m_fds[1], and Drain() passes it on. The handler finds the
 * write end through the global g_writeFd, which also marks the signals as taken.
 */
#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace qm::qt {

const int StopSignals::kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

namespace {

// Written by the handler: a plain int is all that it may touch.
volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_previous[3];

extern "C" void OnStopSignal(int signal) {
    // The signal may land between a failed call and the check of its errno, which write() could
    // overwrite.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket already holds a signal that the loop will see.
    if (g_writeFd >= 0) {
        const ssize_t written = write(g_writeFd, &number, 1);
        (void)written;
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(Handler onSignal) : m_onSignal(std::move(onSignal)) {
    if (g_writeFd >= 0) throw std::logic_error("the stop signals are taken already");
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0)
        throw std::runtime_error("cannot make the signal socket pair");
    // Set before the handlers go in, so that the first signal already finds its socket.
    g_writeFd = m_fds[0];
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
    // The old handlers return first; otherwise a late signal could write to a closed descriptor.
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd = -1;
    delete m_notifier;
    close(m_fds[0]);
    close(m_fds[1]);
}

void StopSignals::Drain() {
    unsigned char numbers[16];
    ssize_t n;
    while ((n = read(m_fds[1], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (m_onSignal) m_onSignal(numbers[i]);
}

}  // namespace qm::qt
