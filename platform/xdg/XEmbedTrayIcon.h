#pragma once

#include <QSystemTrayIcon>
#include <QTimer>

#include "NotificationArea.h"

namespace qm::qt {

// The tray icon on an XEmbed tray, through Qt's own tray icon; its open
// tooltip follows the tip.
class XEmbedTrayIcon final : public ITrayIcon {
  public:
    XEmbedTrayIcon();

    void setIcon(const QIcon& icon) override { m_icon.setIcon(icon); }
    void setToolTip(const QString& tip) override;
    void setContextMenu(QMenu* menu) override { m_icon.setContextMenu(menu); }
    void show() override;

  private:
    void NameDockedWindow();
    // An open tooltip that shows the tip before this change shows the new one.
    void FollowOpenTip(const QString& before);

    QSystemTrayIcon m_icon;
    QString m_tip;
    // What the docked window was last named, and which window that was.
    QString m_named;
    WId m_namedWindow = 0;
    // Qt makes the docked window when a tray takes the icon, and anew for
    // every tray that follows; each needs the name.
    QTimer m_naming;
};

}  // namespace qm::qt
