#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

namespace qm::qt {

// The trays that the desktop offers now.
struct TrayOffer {
    bool statusNotifier = false;  // a StatusNotifierWatcher on the session bus
    bool xembed = false;          // an XEmbed tray manager on the X11 screen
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

  private:
    void Update(TrayOffer now);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    QTimer m_poll;
    TrayOffer m_offer;
};

}  // namespace qm::qt
