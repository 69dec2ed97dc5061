#include "TrayHosts.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "X11Hints.h"

namespace qm::qt {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer must not hold up the window for long.
constexpr int kAskTimeoutMs = 1000;

bool WatcherOnBus(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(kWatcher).value();
}
}  // namespace

TrayHosts::TrayHosts(QDBusConnection bus)
    : m_bus(std::move(bus)), m_watcher(kWatcher, m_bus, QDBusServiceWatcher::WatchForOwnerChange) {
    // A watcher alone draws nothing: without a host its items are invisible,
    // and a window hidden into them could never be found again.
    m_bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"),
                  this, SLOT(HostRegistered()));
    m_bus.connect(kWatcher, kWatcherPath, kWatcher,
                  QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(HostUnregistered()));
    m_watcherUp = WatcherOnBus(m_bus);
    m_hostUp = m_watcherUp && AskForHost();
    m_offer = {StatusNotifierNow(), XEmbedTrayPresent()};
    // A panel that goes takes both kinds of tray with it: look at both.
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // Asked without blocking: the watcher may be busy taking its name.
        m_watcherUp = true;
        m_hostUp = false;
        AskForHostLater();
    });
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        m_watcherUp = false;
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

namespace {

QDBusMessage HostQuestion() {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask.setArguments({kWatcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    return ask;
}

// Only a plain "no" counts: a watcher that cannot tell is taken at its word.
bool HostAnswer(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return true;
    const QVariant value = reply.arguments().at(0).value<QDBusVariant>().variant();
    return !value.canConvert<bool>() || value.toBool();
}

}  // namespace

bool TrayHosts::AskForHost() const {
    return HostAnswer(m_bus.call(HostQuestion(), QDBus::Block, kAskTimeoutMs));
}

void TrayHosts::AskForHostLater() {
    auto* pending =
        new QDBusPendingCallWatcher(m_bus.asyncCall(HostQuestion(), kAskTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_hostUp = m_watcherUp && HostAnswer(w->reply());
        Update({StatusNotifierNow(), m_offer.xembed});
    });
}

void TrayHosts::HostRegistered() {
    m_hostUp = true;
    Update({StatusNotifierNow(), m_offer.xembed});
}

void TrayHosts::HostUnregistered() {
    // Another host may still be there.
    AskForHostLater();
}

void TrayHosts::Update(TrayOffer now) {
    if (now.statusNotifier == m_offer.statusNotifier && now.xembed == m_offer.xembed) return;
    m_offer = now;
    emit changed();
}

}  // namespace qm::qt
