#include "QtTrayChoice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QThread>

namespace qm::qt {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// Qt's icons go to a host when the watcher's object can be introspected and
// says that a host is registered; both are asked before Qt asks, side by side,
// so that a stopped watcher costs Qt's one wait and not three.
bool AskLikeQt() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QSystemTrayIcon decides;
        return false;
    }
    QDBusPendingCall introspect = bus.asyncCall(QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect")));
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask.setArguments({kWatcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    QDBusPendingCall host = bus.asyncCall(ask);
    // Made and dropped here, so that Qt asks now and on this thread.
    { QSystemTrayIcon decides; }
    introspect.waitForFinished();
    host.waitForFinished();
    const QDBusMessage said = host.reply();
    return introspect.reply().type() == QDBusMessage::ReplyMessage &&
           said.type() == QDBusMessage::ReplyMessage && !said.arguments().isEmpty() &&
           said.arguments().at(0).value<QDBusVariant>().variant().toBool();
}

}  // namespace

QtTrayChoice& QtTrayChoice::Instance() {
    static QtTrayChoice* choice = [] {
        auto* c = new QtTrayChoice;
        // Gone with the application, as the thread's Qt objects are.
        c->setParent(QCoreApplication::instance());
        return c;
    }();
    return *choice;
}

QtTrayChoice::~QtTrayChoice() {
    // A question still waiting for a stopped watcher is not waited for.
    if (m_asking && m_asking->isRunning()) {
        m_asking->setParent(nullptr);
        (void)m_asking.release();
    }
}

bool QtTrayChoice::Known() {
    if (m_known) return true;
    if (m_asking) return false;
    m_asking.reset(QThread::create([this] { m_viaBus = AskLikeQt(); }));
    connect(m_asking.get(), &QThread::finished, this, [this] {
        m_known = true;
        emit known();
    });
    m_asking->start();
    return false;
}

}  // namespace qm::qt
