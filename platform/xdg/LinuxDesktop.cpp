#include "LinuxDesktop.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <utility>

#include <QDBusConnection>

#include "NotificationArea.h"
#include "X11Hints.h"

namespace qm::qt {

Desktop LinuxDesktop() {
    return Desktop{
        [](const Artwork& artwork) { return std::make_unique<NotificationArea>(artwork); },
        [](QWidget& window) { StartNormal(window); },
    };
}

StartedAhead::StartedAhead(std::function<void()> job) : m_job(std::move(job)) {}

StartedAhead::~StartedAhead() {
    Wait();
}

void StartedAhead::Wait() {
    if (m_job.joinable()) m_job.join();
}

StartedAhead LoadFontConfig() {
    // fontconfig loads its configuration once per process, whoever asks first.
    return StartedAhead([] { FcInit(); });
}

StartedAhead OpenSessionBus() {
    // Qt makes one connection per bus and process; the tray's call takes this one.
    return StartedAhead([] { QDBusConnection::sessionBus(); });
}

}  // namespace qm::qt
