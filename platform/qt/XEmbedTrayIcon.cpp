#include "XEmbedTrayIcon.h"

namespace qm::qt {

XEmbedTrayIcon::XEmbedTrayIcon() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         const std::uint32_t code = NotificationArea::CallbackCode(reason);
                         if (listener && code != 0) listener->IconClicked(code);
                     });
}

void XEmbedTrayIcon::setToolTip(const QString& tip) {
    icon_.setToolTip(tip);
}

}  // namespace qm::qt
