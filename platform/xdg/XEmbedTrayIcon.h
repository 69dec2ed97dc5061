#pragma once

#include <cstdint>
#include <memory>

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QString>

#include "NotificationArea.h"

class QWidget;

namespace qm::qt {

class XEmbedIconWindow;
class FlushAfterRepaint;

// The tray icon on an XEmbed tray: a small window of the program's own that
// paints the picture, docked by the system tray protocol over X alone (no
// session bus, so nothing to wait for), named after the tip for trays that
// show the name, its open tooltip following the tip. A tray that comes anew
// gets a new window.
class XEmbedTrayIcon final : public ITrayIcon, private QAbstractNativeEventFilter {
  public:
    XEmbedTrayIcon();
    ~XEmbedTrayIcon() override;
    XEmbedTrayIcon(const XEmbedTrayIcon&) = delete;
    XEmbedTrayIcon& operator=(const XEmbedTrayIcon&) = delete;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& tip) override;
    // On an XEmbed tray a right click opens the window's own menu.
    void setContextMenu(QMenu*) override {}
    void show() override;

    // The window a tray has taken, or null while none has.
    QWidget* Docked() const;

  private:
    // Takes the window off the screen and lets it go.
    void Drop();
    // A new window, and the tray's manager asked to dock it.
    void Dock(std::uint32_t manager, bool argb);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void NameWindow();
    // An open tooltip that shows the tip before this change shows the new one.
    void FollowOpenTip(const QString& before);

    std::unique_ptr<XEmbedIconWindow> m_window;
    std::unique_ptr<FlushAfterRepaint> m_flush;
    std::uint32_t m_manager = 0;
    bool m_docked = false;
    bool m_shown = false;
    QIcon m_icon;
    QString m_tip;
};

}  // namespace qm::qt
