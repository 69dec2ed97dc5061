#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

namespace qm::qt {

// The trays that the desktop offers now.
struct TrayOffer {
    // a StatusNotifierWatcher on the session bus that has a host to draw the items
    bool statusNotifier = false;
    bool xembed = false;  // an XEmbed tray manager on the X11 screen
};

// Watches for trays that come and go: the watcher's bus name at once, the
// XEmbed selection every second (X11 only). changed() follows every change.
class TrayHosts : public QObject {
    Q_OBJECT

  public:
    static constexpr int kXEmbedPollMs = 1000;

    explicit TrayHosts(QDBusConnection bus);

    TrayOffer Offer() const { return m_offer; }
    QDBusConnection Bus() const { return m_bus; }

  signals:
    void changed();
    // Another process took over the watcher's name: it knows none of the items.
    void watcherReplaced();

  private slots:
    void HostRegistered();
    void HostUnregistered();

  private:
    void Update(TrayOffer now);
    // Whether the watcher says a host is there; a watcher that cannot tell is taken at its word.
    bool AskForHost() const;
    void AskForHostLater();
    bool StatusNotifierNow() const { return m_watcherUp && m_hostUp; }

    QDBusConnection m_bus;
    bool m_watcherUp = false;
    bool m_hostUp = false;
    QDBusServiceWatcher m_watcher;
    QTimer m_poll;
    TrayOffer m_offer;
};

}  // namespace qm::qt
