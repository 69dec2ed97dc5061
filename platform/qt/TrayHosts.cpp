#include "TrayHosts.h"

#include <QDBusConnectionInterface>

#include "X11Hints.h"

namespace qm::qt {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

bool WatcherOnBus(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(kWatcher).value();
}
}  // namespace

TrayHosts::TrayHosts(QDBusConnection bus)
    : m_bus(std::move(bus)), m_watcher(kWatcher, m_bus, QDBusServiceWatcher::WatchForOwnerChange) {
    m_offer = {WatcherOnBus(m_bus), XEmbedTrayPresent()};
    // A panel that goes takes both kinds of tray with it: look at both.
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        Update({true, XEmbedTrayPresent()});
    });
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        Update({false, XEmbedTrayPresent()});
    });
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty() && !newOwner.isEmpty()) emit watcherReplaced();
            });
    if (OnX11()) {
        m_poll.setInterval(kXEmbedPollMs);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            Update({m_offer.statusNotifier, XEmbedTrayPresent()});
        });
        m_poll.start();
    }
}

void TrayHosts::Update(TrayOffer now) {
    if (now.statusNotifier == m_offer.statusNotifier && now.xembed == m_offer.xembed) return;
    m_offer = now;
    emit changed();
}

}  // namespace qm::qt
