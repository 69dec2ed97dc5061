#pragma once

#include <memory>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

#include "DBusMenu.h"
#include "NotificationArea.h"
#include "PeerGate.h"
#include "SniTypes.h"
#include "TipPacer.h"

namespace qm::qt {

// The tray icon on a StatusNotifierItem host: org.kde.StatusNotifierItem at
// /StatusNotifierItem and its menu at /MenuBar, under a bus name of its own
// that is registered with the host's org.kde.StatusNotifierWatcher.
//
// Activate is a left click (WM_LBUTTONUP), ContextMenu a right click from a
// host that draws no menu (WM_RBUTTONUP); the menu's items are the host-drawn
// Restore and Exit. NewToolTip goes out at most once a second; the ToolTip
// property always holds the latest tip. Every call, the properties' too, goes
// through one PeerGate for the item and its menu.
class StatusNotifierItem final : public QObject, public ITrayIcon, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(qm::qt::sni::Pixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(qm::qt::sni::Pixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(qm::qt::sni::Pixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(qm::qt::sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

  public:
    static constexpr int kTipPeriodMs = 1000;

    // The steady clock and a Qt timer.
    static std::unique_ptr<PacerClock> SteadyClock();

    // The tip is paced by clock.
    explicit StatusNotifierItem(QDBusConnection bus,
                                std::unique_ptr<PacerClock> clock = SteadyClock());
    ~StatusNotifierItem() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& tip) override;
    void setContextMenu(QMenu*) override {}
    void show() override;

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("quillmere"); }
    QString title() const { return QStringLiteral("Network Interfaces Information"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    sni::Pixmaps noPixmaps() const { return {}; }
    sni::Pixmaps iconPixmap() const { return m_pixmaps; }
    sni::ToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/MenuBar")); }

  public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

  signals:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);

  private:
    void Register();
    void Click(std::uint32_t mouseMessage);
    void SendTip();

    QDBusConnection m_bus;
    QString m_service;
    bool m_exported = false;
    int m_attempts = 0;
    PeerGate m_gate;
    DBusMenu m_menu;
    sni::Pixmaps m_pixmaps;
    QString m_tip;
    std::unique_ptr<PacerClock> m_clock;
    TipPacer m_pacer{kTipPeriodMs};
    QTimer m_retry;
};

}  // namespace qm::qt
