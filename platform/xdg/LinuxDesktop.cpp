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
FontConfigAhead::FontConfigAhead() : m_load([] { FcInit(); }) {}

FontConfigAhead::~FontConfigAhead() {
    Ready();
}

void FontConfigAhead::Ready() {
    if (m_load.joinable()) m_load.join();
}

// Qt makes one connection per bus and process; the tray's call takes this one.
SessionBusAhead::SessionBusAhead() : m_open([] { QDBusConnection::sessionBus(); }) {}

SessionBusAhead::~SessionBusAhead() {
    m_open.join();
}

}  // namespace qm::qt
