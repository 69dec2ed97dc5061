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
    : bus_(std::move(bus)),
      watcher_(
          kWatcher, bus_,
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    offer_ = {WatcherOnBus(bus_), XEmbedTrayPresent()};
    // A panel that goes takes both kinds of tray with it: look at both.
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        Update({true, XEmbedTrayPresent()});
    });
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        Update({false, XEmbedTrayPresent()});
    });
    if (OnX11()) {
        poll_.setInterval(kXEmbedPollMs);
        connect(&poll_, &QTimer::timeout, this, [this] {
            Update({offer_.statusNotifier, XEmbedTrayPresent()});
        });
        poll_.start();
    }
}

void TrayHosts::Update(TrayOffer now) {
    if (now.statusNotifier == offer_.statusNotifier && now.xembed == offer_.xembed) return;
    offer_ = now;
    emit changed();
}

}  // namespace qm::qt
