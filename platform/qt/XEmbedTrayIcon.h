#pragma once

#include <QSystemTrayIcon>

#include "NotificationArea.h"

namespace qm::qt {

// The tray icon on an XEmbed tray, through Qt's own tray icon.
class XEmbedTrayIcon final : public ITrayIcon {
  public:
    XEmbedTrayIcon();

    void setIcon(const QIcon& icon) override { m_icon.setIcon(icon); }
    void setToolTip(const QString& tip) override;
    void setContextMenu(QMenu* menu) override { m_icon.setContextMenu(menu); }
    void show() override { m_icon.show(); }

  private:
    QSystemTrayIcon m_icon;
};

}  // namespace qm::qt
