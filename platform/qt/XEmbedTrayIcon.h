#pragma once

#include <QSystemTrayIcon>

#include "NotificationArea.h"

namespace qm::qt {

// The tray icon on an XEmbed tray, through Qt's own tray icon.
class XEmbedTrayIcon final : public ITrayIcon {
  public:
    XEmbedTrayIcon();

    void setIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void setToolTip(const QString& tip) override;
    void setContextMenu(QMenu* menu) override { icon_.setContextMenu(menu); }
    void show() override { icon_.show(); }

  private:
    QSystemTrayIcon icon_;
};

}  // namespace qm::qt
