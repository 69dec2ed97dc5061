/*
 * Forwards activations of Qt's tray icon to the listener as NotificationArea's callback codes; a
 * reason whose code is 0, or one arriving with no listener set, is dropped.
 */
#include "XEmbedTrayIcon.h"

namespace qm::qt {

XEmbedTrayIcon::XEmbedTrayIcon() {
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         const std::uint32_t code = NotificationArea::CallbackCode(reason);
                         if (listener && code != 0) listener->IconClicked(code);
                     });
}

void XEmbedTrayIcon::setToolTip(const QString& tip) {
    m_icon.setToolTip(tip);
}

}  // namespace qm::qt
