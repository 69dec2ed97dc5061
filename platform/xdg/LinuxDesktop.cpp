#include "LinuxDesktop.h"

#include <fontconfig/fontconfig.h>

#include <memory>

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

// fontconfig loads its configuration once per process, whoever asks first.
DesktopStartUp::DesktopStartUp() : m_fonts([] { FcInit(); }) {}

DesktopStartUp::~DesktopStartUp() {
    if (m_fonts.joinable()) m_fonts.join();
    if (m_bus.joinable()) m_bus.join();
}

void DesktopStartUp::ApplicationMade() {
    // Qt's fonts start after this: none of fontconfig's work is left to overlap them.
    if (m_fonts.joinable()) m_fonts.join();
    // Qt makes one connection per bus and process; the tray's call takes this one.
    if (!m_bus.joinable()) m_bus = std::thread([] { QDBusConnection::sessionBus(); });
}

}  // namespace qm::qt
