// The trays' first look waits for the first offer asked, which the window
// asks only once it is shown: before that, a watcher is asked nothing (a
// stopped panel does not hold the window back); the first offer is then the
// look's own answer.
#include <atomic>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "Application.h"
#include "EventLoopSteps.h"
#include "TrayHosts.h"

namespace {

using qm::qt::TrayHosts;
using qm::test::SpinUntil;

// org.kde.StatusNotifierWatcher as a panel plays it, on a thread of its own
// (the first look waits on the test's): answering whether a host is
// registered, or, stopped, taking every call and answering none.
class Watcher final : public QDBusVirtualObject {
  public:
    bool silent = false;
    bool host = true;
    std::atomic<int> asked{0};
    QDBusConnection* bus = nullptr;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        ++asked;
        if (silent) return true;
        if (m.member() == QLatin1String("Get"))
            return bus->send(m.createReply(QVariant::fromValue(QDBusVariant(host))));
        return bus->send(m.createErrorReply(QDBusError::UnknownMethod, m.member()));
    }
};

TEST(TrayHosts, AsksTheWatcherNothingBeforeTheFirstOfferWhichIsTheLooksAnswer) {
    qm::qt::EnsureApplication(nullptr, nullptr);
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "not installed: dbus-daemon";
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(daemon.waitForReadyRead(10000)) << "dbus-daemon gave no address";
    const QString address = QString::fromUtf8(daemon.readLine().trimmed());

    struct Case {
        const char* name;
        bool silent;
        bool host;
        bool statusNotifier;
    };
    const Case cases[] = {
        {"a watcher with a host", false, true, true},
        {"a watcher without a host", false, false, false},
        {"a stopped watcher", true, true, false},
    };
    QThread watcherThread;
    watcherThread.start();
    int connections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDBusConnection watcherBus =
            QDBusConnection::connectToBus(address, QStringLiteral("watcher%1").arg(++connections));
        Watcher watcher;
        watcher.silent = c.silent;
        watcher.host = c.host;
        watcher.bus = &watcherBus;
        watcher.moveToThread(&watcherThread);
        ASSERT_TRUE(watcherBus.registerVirtualObject("/StatusNotifierWatcher", &watcher));
        ASSERT_TRUE(watcherBus.registerService("org.kde.StatusNotifierWatcher"));
        {
            TrayHosts hosts(
                QDBusConnection::connectToBus(address, QStringLiteral("hosts%1").arg(connections)));
            EXPECT_FALSE(SpinUntil([&] { return watcher.asked > 0; }, TrayHosts::kAnswerMs))
                << "asked before any offer";
            EXPECT_EQ(hosts.Offer().statusNotifier, c.statusNotifier);
            EXPECT_TRUE(SpinUntil([&] { return watcher.asked > 0; }, TrayHosts::kAnswerMs))
                << "the offer was not looked at";
        }
        watcherBus.unregisterService("org.kde.StatusNotifierWatcher");
        watcherBus.unregisterObject("/StatusNotifierWatcher");
        QDBusConnection::disconnectFromBus(watcherBus.name());
        QDBusConnection::disconnectFromBus(QStringLiteral("hosts%1").arg(connections));
    }
    watcherThread.quit();
    watcherThread.wait();
    daemon.kill();
    daemon.waitForFinished();
}

}  // namespace
