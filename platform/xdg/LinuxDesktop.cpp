#include "LinuxDesktop.h"

#include <memory>

#include "NotificationArea.h"
#include "X11Hints.h"

namespace qm::qt {

Desktop LinuxDesktop() {
    return Desktop{
        [](const Artwork& artwork) { return std::make_unique<NotificationArea>(artwork); },
        [](QWidget& window) { StartNormal(window); },
    };
}

}  // namespace qm::qt
