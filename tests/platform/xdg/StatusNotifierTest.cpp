// The StatusNotifierItem side of the tray on a session bus of the test's own,
// with a watcher that the test plays: registration when the watcher comes and
// again after it went, the item's properties, its clicks and menu, the pace of
// its tip.
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Application.h"
#include "Artwork.h"
#include "EventLoopSteps.h"
#include "NotificationArea.h"
#include "NotifyIconData.h"
#include "RecordingForm.h"
#include "SniTypes.h"
#include "StatusNotifierItem.h"
#include "TipPacer.h"
#include "TrayHosts.h"
#include "TrayListener.h"

namespace {

using qm::qt::NotificationArea;
using qm::qt::StatusNotifierItem;
using qm::qt::TipPacer;
using qm::test::SpinFor;
using qm::test::SpinUntil;
namespace shell = qm::shell;
namespace sni = qm::qt::sni;

// Serves both as the bus name that the watcher owns and as the interface of the signals it sends.
const QString kWatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// The host's side: org.kde.StatusNotifierWatcher, taking registrations.
class FakeWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

  public:
    // The service is the name that the item passed as argument, the sender the unique bus name of
    // the connection that made the call. Keeping both lets a test check that the one belongs to
    // the other.
    struct Registration {
        QString service;
        QString sender;
    };
    std::vector<Registration> registrations;

    QStringList items() const {
        QStringList out;
        for (const auto& r : registrations) out << r.service;
        return out;
    }
    bool hostRegistered() const { return host; }
    // Tests set this directly to change what the watcher says about hosts. Nothing is signalled by
    // the change itself; the test sends the signal.
    bool host = true;
    int protocolVersion() const { return 0; }

  public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) {
        // message() comes from QDBusContext and is valid only while a call from the bus is being
        // handled.
        registrations.push_back({service, message().service()});
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}
};

// The watcher's object: passes calls to the watcher, or, while silent, takes
// them and never answers, as a stopped panel does.
class SilentWhenAsked : public QDBusVirtualObject {
  public:
    bool silent = false;
    int swallowed = 0;
    // Neither pointer is owned. StartWatcher sets both even for a silent start, because a test may
    // clear silent later and the calls are then passed on to them.
    FakeWatcher* watcher = nullptr;
    QDBusConnection* bus = nullptr;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        if (silent) {
            ++swallowed;
            // Returning true tells Qt that the call was handled, so Qt sends no error reply
            // either, and the caller waits until its own time limit.
            return true;
        }
        QVariantList out;
        // A property read names the interface first and the property second, hence argument 1. The
        // value is wrapped in a QDBusVariant because the reply to Get has to carry a variant. A
        // missing argument reads as empty text and falls through to the error reply.
        if (m.member() == "Get" &&
            m.arguments().value(1).toString() == "IsStatusNotifierHostRegistered")
            out << QVariant::fromValue(QDBusVariant(watcher->host));
        else if (m.member() == "Get" &&
                 m.arguments().value(1).toString() == "RegisteredStatusNotifierItems")
            out << QVariant::fromValue(QDBusVariant(watcher->items()));
        else if (m.member() == "RegisterStatusNotifierItem")
            watcher->registrations.push_back({m.arguments().value(0).toString(), m.service()});
        else if (m.member() != "RegisterStatusNotifierHost")
            return bus->send(m.createErrorReply(QDBusError::UnknownMethod, m.member()));
        // Registrations are answered with an empty reply, so the caller still learns that the call
        // arrived.
        return bus->send(m.createReply(out));
    }
};

// What reaches the toolkit from the tray.
struct RecordingListener final : qm::qt::NotificationAreaListener {
    // Calls in the order they came, as text that a test compares whole: a shell callback reads
    // "callback 512 1 514", that is message, icon id and mouse code.
    std::vector<std::string> events;
    void ShellCallback(std::uint32_t message, std::uint32_t id, std::uint32_t code) override {
        events.push_back("callback " + std::to_string(message) + " " + std::to_string(id) + " " +
                         std::to_string(code));
    }
    void MenuRestore() override { events.push_back("restore"); }
    void MenuExit() override { events.push_back("exit"); }
    void TrayGone() override { events.push_back("tray gone"); }
};

// Encodes a request as the bytes that Notify takes. The callback message and uID set here are what
// the tests expect back as the first two numbers of a recorded callback.
std::array<std::uint8_t, shell::kRecordSize> Record(int picture, const std::string& tip) {
    qm::NotifyIconData nid;
    nid.cbSize = shell::kRecordSize;
    nid.hWnd = 7;
    nid.uID = 1;
    nid.uFlags = shell::kNifMessage | shell::kNifIcon | shell::kNifTip;
    nid.uCallbackMessage = shell::kWmMouseMove;
    nid.hIcon = qm::qt::Artwork::IconHandle(picture);
    // Each byte of the tip becomes one UTF-16 unit, which is right for ASCII text only. The null
    // is added by hand as the end of the tip.
    nid.szTip = std::u16string(tip.begin(), tip.end()) + u'\0';
    return nid.Encode();
}

// A dbus-daemon of the test's own; the process's session bus is this one.
class StatusNotifier : public ::testing::Test {
  protected:
    static inline QProcess* daemon = nullptr;
    static inline QTemporaryDir* dir = nullptr;
    // A reason set during the suite's setup; when it is not empty, SetUp skips each test with it.
    static inline std::string skip;

    static void SetUpTestSuite() {
        // Qt reads the platform when the application is created, so this has to be set before
        // EnsureApplication.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
            skip = "not installed: dbus-daemon";
            return;
        }
        dir = new QTemporaryDir;
        // The socket lies in the temporary directory, and the policy lets any connection own any
        // name. The tests need that to play watcher, host and item at once.
        QFile config(dir->filePath("bus.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                "Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/"
                "busconfig.dtd\">\n<busconfig><type>session</type>"
                "<listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(dir->path())
                .toUtf8());
        config.close();
        daemon = new QProcess;
        // With --nofork the daemon stays this QProcess's own child, so that TearDownTestSuite can
        // kill it. With --print-address it writes its address to standard output, where the next
        // steps read it.
        daemon->start("dbus-daemon",
                      {"--nofork", "--print-address", "--config-file=" + config.fileName()});
        if (!daemon->waitForReadyRead(10000)) {
            skip = "dbus-daemon gave no address";
            return;
        }
        const QByteArray address = daemon->readLine().trimmed();
        // Set before the application exists and before anything asks for the session bus, which Qt
        // connects once and then keeps. Set later, it would leave the item on the user's own bus.
        // The address is trimmed because the line ends in a newline.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
        qm::qt::EnsureApplication(nullptr, nullptr);
    }

    static void TearDownTestSuite() {
        // Stays null when dbus-daemon was not found, in which case there is nothing to stop.
        if (daemon) {
            daemon->kill();
            daemon->waitForFinished();
        }
    }

    void SetUp() override {
        // The skip leaves SetUp at once, so area stays null. TearDown runs all the same and copes
        // with that: the reset does nothing, and StopWatcher returns early.
        if (!skip.empty()) GTEST_SKIP() << skip;
        area = std::make_unique<NotificationArea>(artwork);
        area->SetListener(&listener);
    }

    void TearDown() override {
        // The area goes first, so that it does not take the end of the watcher for a lost tray.
        area.reset();
        StopWatcher();
    }

    // The watcher on a connection of its own, as a host's would be; a second
    // one may take its name over.
    void StartWatcher(bool replacing = false, bool withHost = true, bool silent = false) {
        // The old watcher and its connection are kept alive, so the name passes straight from one
        // owner to the next. Dropping them here would leave a moment without a watcher, which is
        // another case than the takeover.
        if (replacing) {
            oldWatcherBus = std::move(watcherBus);
            oldWatcher = std::move(watcher);
        }
        // connectToBus hands back the existing connection when a name is used twice, so the
        // counter gives each watcher a connection and a unique bus name of its own.
        watcherBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromLocal8Bit(std::getenv("DBUS_SESSION_BUS_ADDRESS")),
            QStringLiteral("watcher%1").arg(++connections)));
        watcher = std::make_unique<FakeWatcher>();
        watcher->host = withHost;
        silentWatcher.silent = silent;
        silentWatcher.swallowed = 0;
        silentWatcher.watcher = watcher.get();
        silentWatcher.bus = watcherBus.get();
        // A silent start puts the virtual object on the path, which can swallow calls now and
        // forward them later. Otherwise Qt serves the FakeWatcher itself, through its scriptable
        // slots and its properties.
        if (silent) {
            ASSERT_TRUE(
                watcherBus->registerVirtualObject("/StatusNotifierWatcher", &silentWatcher));
        } else {
            ASSERT_TRUE(watcherBus->registerObject(
                "/StatusNotifierWatcher", watcher.get(),
                QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties));
        }
        // The object is registered before the name is taken, so whoever sees the name appear finds
        // an object to call. DontQueueService makes a name already taken fail at once instead of
        // waiting, and AllowReplacement is what lets a later start with replacing set take the
        // name over.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            watcherBus->interface()->registerService(
                kWatcherName,
                replacing ? QDBusConnectionInterface::ReplaceExistingService
                          : QDBusConnectionInterface::DontQueueService,
                QDBusConnectionInterface::AllowReplacement);
        ASSERT_EQ(reply.value(), QDBusConnectionInterface::ServiceRegistered);
    }

    // A host's own connection, under a host's bus name.
    void StartHost() {
        hostBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromLocal8Bit(std::getenv("DBUS_SESSION_BUS_ADDRESS")),
            QStringLiteral("host%1").arg(++connections)));
        // Uses the number that the connection just got, so each new host has a name not seen
        // before in this run: connection 5 gives "org.kde.StatusNotifierHost-5".
        hostName = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(connections);
        ASSERT_TRUE(hostBus->registerService(hostName));
    }
    void StopHost() {
        if (!hostBus) return;
        // Leaving the bus is what releases the host's name; no unregistering call is made, as when
        // a host process ends. Qt keeps a reference under the connection's name, so both that one
        // and hostBus have to go before the connection closes.
        QDBusConnection::disconnectFromBus(hostBus->name());
        hostBus.reset();
    }
    // The host registers with the watcher, which tells its clients; they look.
    void HostRegisters() {
        ASSERT_TRUE(watcherBus->send(QDBusMessage::createSignal(
            "/StatusNotifierWatcher", kWatcherName, "StatusNotifierHostRegistered")));
        // The signal starts questions and answers between the item's side and the bus. This
        // thread's event loop has to run for them, here for as long as TrayHosts waits for an
        // answer.
        SpinFor(qm::qt::TrayHosts::kAnswerMs);
    }

    void StopWatcher() {
        // The host is stopped even when no watcher is left. The check after it lets a test stop
        // the watcher itself and TearDown call this again.
        StopHost();
        if (!watcherBus) return;
        watcherBus->unregisterObject("/StatusNotifierWatcher");
        watcherBus->unregisterService(kWatcherName);
        QDBusConnection::disconnectFromBus(watcherBus->name());
        watcherBus.reset();
        watcher.reset();
    }

    int Add(int picture, const std::string& tip) {
        auto r = Record(picture, tip);
        // Returns the result of Notify as it is; the tests take zero for a refused request. The
        // record is a local, so its bytes last for the length of the call.
        return area->Notify(shell::kNimAdd, r.data());
    }
    int Modify(int picture, const std::string& tip) {
        auto r = Record(picture, tip);
        return area->Notify(shell::kNimModify, r.data());
    }

    bool Registered(std::size_t n) {
        // Counts on the current watcher only. Each StartWatcher makes one with an empty list, so
        // Registered(1) after a restart means that the new watcher was told.
        return SpinUntil([&] { return watcher && watcher->registrations.size() >= n; }, 3000);
    }

    // A call to the item, as the host makes it.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        // Addresses the item by the name it registered last, so a test has to see Registered
        // succeed first: with an empty list there is no back().
        QDBusMessage m = QDBusMessage::createMethodCall(watcher->registrations.back().service, path,
                                                        interface, method);
        m.setArguments(args);
        // The item answers from this thread's event loop.
        return watcherBus->call(m, QDBus::BlockWithGui, 3000);
    }
    QVariant Property(const QString& name) {
        QDBusMessage reply = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                  {kItemInterface, name});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // Reports the failure and returns an invalid QVariant. The caller's conversions then
            // give empty values, and its own expectations fail as well instead of crashing.
            ADD_FAILURE() << name.toStdString() << ": " << reply.errorMessage().toStdString();
            return {};
        }
        return reply.arguments().at(0).value<QDBusVariant>().variant();
    }

    // Shared by the whole suite and never reset, so connection names stay unique from test to
    // test.
    static inline int connections = 0;
    qm::qt::Artwork artwork;
    // Declared before area, so the listener that area points to is destroyed after it.
    RecordingListener listener;
    std::unique_ptr<NotificationArea> area;
    std::unique_ptr<QDBusConnection> watcherBus, oldWatcherBus, hostBus;
    QString hostName;
    SilentWhenAsked silentWatcher;
    std::unique_ptr<FakeWatcher> watcher, oldWatcher;
};

TEST_F(StatusNotifier, TheIconWaitsForAWatcherAndRegistersAgainWithTheNextOne) {
    // The request is accepted although nothing can show the icon yet: Add succeeds, and the icon
    // stays pending until a watcher comes.
    ASSERT_NE(Add(4, "Bytes received: 1 Bytes sent: 2"), 0);
    EXPECT_TRUE(area->Pending()) << "shown without a tray";
    EXPECT_FALSE(area->Available());

    StartWatcher();
    ASSERT_TRUE(Registered(1)) << "a watcher that came later got no item within 3 s";
    EXPECT_EQ(area->Kind(), qm::qt::TrayKind::StatusNotifier);
    // A copy, because StopWatcher below destroys the watcher and its list, and the name is
    // compared again at the end.
    const FakeWatcher::Registration first = watcher->registrations[0];
    EXPECT_TRUE(first.service.startsWith("org.kde.StatusNotifierItem-"))
        << first.service.toStdString();
    // The bus gives the unique name behind the registered one. It has to equal the sender, or the
    // item announced a name that another connection holds.
    EXPECT_EQ(watcherBus->interface()->serviceOwner(first.service).value(), first.sender)
        << "the registered name is not the item's own";
    EXPECT_TRUE(area->Available());

    StopWatcher();
    ASSERT_TRUE(SpinUntil([&] { return !listener.events.empty(); }, 3000))
        << "the watcher went and nobody was told";
    EXPECT_EQ(listener.events, std::vector<std::string>{"tray gone"});
    EXPECT_TRUE(area->Pending());

    StartWatcher();
    ASSERT_TRUE(Registered(1)) << "the returning watcher got no item";
    // A fresh name for the second registration keeps a host from mistaking the new item for the
    // one it has dropped.
    EXPECT_NE(watcher->registrations[0].service, first.service) << "the old name again";
    // Still the one event from before: the return of a watcher is not reported as another loss.
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(StatusNotifier, AWatcherWithoutAHostIsNoTrayUntilAHostComes) {
    StartWatcher(false, /*withHost=*/false);
    ASSERT_NE(Add(4, "Bytes received: 1 Bytes sent: 2"), 0);
    // An absence can only be checked after a wait, which gives a wrong registration half a second
    // to show up.
    SpinFor(500);
    EXPECT_TRUE(watcher->registrations.empty()) << "registered where no host draws it";
    EXPECT_TRUE(area->Pending());
    EXPECT_FALSE(area->Available()) << "a window hidden now could not be found again";

    // The signal carries no value, so the property has to be right before it goes out, for a
    // client that reads it on hearing the signal.
    watcher->host = true;
    ASSERT_TRUE(watcherBus->send(QDBusMessage::createSignal("/StatusNotifierWatcher", kWatcherName,
                                                            "StatusNotifierHostRegistered")));
    ASSERT_TRUE(Registered(1)) << "the host came and got no item within 3 s";
    EXPECT_TRUE(area->Available());

    // Set before the signal for the same reason, so that both agree that no host is left.
    watcher->host = false;
    ASSERT_TRUE(watcherBus->send(QDBusMessage::createSignal("/StatusNotifierWatcher", kWatcherName,
                                                            "StatusNotifierHostUnregistered")));
    ASSERT_TRUE(SpinUntil([&] { return !listener.events.empty(); }, 3000))
        << "the last host went and nobody was told";
    EXPECT_EQ(listener.events, std::vector<std::string>{"tray gone"});
    EXPECT_FALSE(area->Available());
}

// kded5 keeps the watcher after plasmashell, its only host, has gone, and
// goes on saying that a host is registered: the host's own name tells.
TEST_F(StatusNotifier, AHostThatGoesIsSeenGoneByItsNameWhateverTheWatcherSays) {
    StartWatcher();  // says a host is there, always
    ASSERT_NE(Add(4, "Bytes received: 1 Bytes sent: 2"), 0);
    ASSERT_TRUE(Registered(1));
    // The watcher has said yes from the start, so the icon is registered before this host exists.
    // The host's name has to be seen once before its going can mean anything.
    StartHost();
    HostRegisters();

    struct Case {
        const char* name;
        bool signalled;  // the watcher says StatusNotifierHostUnregistered
    };
    const Case cases[] = {{"a watcher that says nothing", false},
                          {"a watcher that signals but still says true", true}};
    // Each round begins with a host running and ends with a new one started, which is what the
    // next round's StopHost takes away. The watcher's own property stays true throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what earlier steps recorded, so that the exact comparison below sees this round
        // alone.
        listener.events.clear();
        StopHost();
        if (c.signalled) {
            ASSERT_TRUE(watcherBus->send(QDBusMessage::createSignal(
                "/StatusNotifierWatcher", kWatcherName, "StatusNotifierHostUnregistered")));
        }
        ASSERT_TRUE(SpinUntil([&] { return !listener.events.empty(); }, 3000))
            << "the host's name went and nobody was told";
        EXPECT_EQ(listener.events, std::vector<std::string>{"tray gone"});
        EXPECT_FALSE(area->Available()) << "a window hidden now could not be found again";
        EXPECT_TRUE(area->Pending());

        // A new host takes a name and registers: the icon goes to it.
        const std::size_t before = watcher->registrations.size();
        StartHost();
        HostRegisters();
        // The watcher is the same one as before, so its list still has the earlier registrations
        // and the new one is counted on top of them.
        ASSERT_TRUE(Registered(before + 1)) << "the new host got no item";
        EXPECT_TRUE(area->Available());
        EXPECT_EQ(area->Kind(), qm::qt::TrayKind::StatusNotifier);
    }
}

// A watcher whose panel is stopped (SIGSTOP) takes calls and never answers.
TEST_F(StatusNotifier, AWatcherThatNeverAnswersIsPassedOver) {
    StartWatcher(false, true, /*silent=*/true);
    // The area from SetUp was made before there was a watcher. A new one takes its place, so that
    // its first look at the bus already meets the silent watcher.
    area = std::make_unique<NotificationArea>(artwork);  // looks while the watcher is silent
    area->SetListener(&listener);
    ASSERT_NE(Add(4, "Bytes received: 1 Bytes sent: 2"), 0);
    EXPECT_FALSE(area->Available()) << "a silent watcher taken for a tray";
    EXPECT_TRUE(area->Pending());
    // Runs past the time allowed for an answer, so the checks that follow see the state after the
    // question was given up, not one still open.
    SpinFor(qm::qt::TrayHosts::kAnswerMs + 500);
    // Without this, an area that never asked would pass the test as well.
    EXPECT_TRUE(silentWatcher.swallowed > 0) << "the watcher was never asked";
    EXPECT_TRUE(watcher->registrations.empty());
    EXPECT_FALSE(area->Available());

    // The panel resumes: asked again, it answers, and gets the icon.
    silentWatcher.silent = false;
    using qm::qt::TrayHosts;
    // Allows two full rounds of asking again and waiting for a late answer, since the panel may
    // resume just after a question was sent.
    ASSERT_TRUE(SpinUntil([&] { return !watcher->registrations.empty(); },
                          2 * (TrayHosts::kAskAgainMs + TrayHosts::kLateAnswerMs)))
        << "the resumed watcher got no item";
    EXPECT_TRUE(area->Available());
    EXPECT_TRUE(listener.events.empty()) << "no tray had gone";
}

TEST(HostDrawsItems, CountsTheHostsByTheirNamesOnceAWatcherHadThem) {
    struct Case {
        const char* name;
        qm::qt::HostSurvey survey;
        // Turns off the trust in a watcher's bare word: with it set, a survey without host names
        // means no host.
        bool namesOnly;
        bool draws;
    };
    using qm::qt::HostSurvey;
    const QStringList one{"org.kde.StatusNotifierHost-42"};
    const QStringList two{"org.kde.StatusNotifierHost-42", "org.kde.StatusNotifierHost-43"};
    // The rows are best read in pairs. The watcher that is its own host and the hosts whose names
    // are gone have the same survey, {true, true, false, {}, 0}, and differ only in namesOnly,
    // which turns the result from true to false. A host by name and a stopped host differ only in
    // the last number, 1 against 0.
    const Case cases[] = {
        {"a watcher that does not answer", {false, true, false, one, 1}, false, false},
        {"a watcher that is its own host", {true, true, false, {}, 0}, false, true},
        {"a watcher that says no", {true, false, false, {}, 0}, false, false},
        {"a host by name", {true, true, false, one, 1}, false, true},
        {"a host by name that the watcher denies", {true, false, false, one, 1}, false, true},
        {"a stopped host", {true, true, false, one, 0}, false, false},
        {"one of two hosts stopped", {true, true, false, two, 1}, true, true},
        {"the hosts' names gone", {true, true, false, {}, 0}, true, false},
        {"kded5's watcher, never with a host", {true, true, true, {}, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qm::qt::HostDrawsItems(c.survey, c.namesOnly), c.draws);
    }
}

TEST_F(StatusNotifier, AWatcherThatTakesOverTheNameGetsTheItemToo) {
    StartWatcher();
    ASSERT_NE(Add(4, "tip"), 0);
    ASSERT_TRUE(Registered(1));
    StartWatcher(/*replacing=*/true);
    // StartWatcher has put the new watcher in place, so this counts its registrations and not
    // those of the one replaced.
    ASSERT_TRUE(Registered(1)) << "the new watcher never heard of the item";
    EXPECT_TRUE(listener.events.empty()) << "a tray that never went away was reported gone";
    EXPECT_EQ(area->Kind(), qm::qt::TrayKind::StatusNotifier);
}

TEST_F(StatusNotifier, TheItemShowsThePictureAndTheTipOfTheLatestRequest) {
    StartWatcher();
    ASSERT_NE(Add(4, "Bytes received: 1 Bytes sent: 2"), 0);
    ASSERT_TRUE(Registered(1));
    // A different picture and a different tip, so values left over from the Add would fail the
    // checks below.
    ASSERT_NE(Modify(2, "Bytes received: 1234 Bytes sent: 56"), 0);
    SpinFor(50);

    EXPECT_EQ(Property("Id").toString(), "quillmere");
    EXPECT_EQ(Property("Status").toString(), "Active");
    EXPECT_EQ(Property("ItemIsMenu").toBool(), false);
    EXPECT_EQ(Property("Menu").value<QDBusObjectPath>().path(), "/MenuBar");

    sni::ToolTip tip;
    // Qt delivers a structure it has no plain type for as a QDBusArgument, which has to be read
    // out with the type's own operator.
    Property("ToolTip").value<QDBusArgument>() >> tip;
    EXPECT_EQ(tip.title, "Bytes received: 1234 Bytes sent: 56");

    sni::Pixmaps pixmaps;
    Property("IconPixmap").value<QDBusArgument>() >> pixmaps;
    std::vector<int> sizes;
    for (const auto& p : pixmaps) {
        sizes.push_back(p.width);
        EXPECT_EQ(p.width, p.height);
        // Four bytes a pixel without padding: the 16 x 16 picture has 1024 bytes.
        EXPECT_EQ(p.argb.size(), p.width * p.height * 4);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48}));
    // Picture 2 lights the upper screen yellow; ARGB in network byte order.
    const QImage shown =
        artwork.Icon(2).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int yellow = 0, mismatched = 0;
    for (int i = 0; i < 16 * 16; ++i) {
        // Pixel i starts at byte 4 * i, row by row: i = 17 is column 1 of row 1 and starts at byte
        // 68.
        const auto* b = reinterpret_cast<const unsigned char*>(pixmaps[0].argb.constData()) + 4 * i;
        const QRgb want = shown.pixel(i % 16, i / 16);
        // The bytes lie as alpha, red, green, blue, while qRgba takes alpha last, so b[0] moves to
        // the end. Reading single bytes keeps the comparison independent of the machine's byte
        // order.
        const QRgb got = qRgba(b[1], b[2], b[3], b[0]);
        mismatched += got != want;
        // Opaque yellow. Counting it guards against two pictures that agree because both are
        // blank.
        yellow += got == 0xFFFFFF00u;
    }
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(yellow, 0) << "no lit screen in the 16 x 16 pixmap";
}

TEST_F(StatusNotifier, ActivationAndTheMenuReachTheWindowAsItsClicks) {
    StartWatcher();
    ASSERT_NE(Add(4, "tip"), 0);
    ASSERT_TRUE(Registered(1));
    const QString item = "/StatusNotifierItem", menu = "/MenuBar";

    sni::MenuLayout root;
    // Asks from the root, item 0, to any depth (-1) and with all properties (the empty list). The
    // reply has a revision number first and the layout second, hence argument 1 below.
    QDBusMessage layout = Call(menu, kMenuInterface, "GetLayout", {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    layout.arguments().at(1).value<QDBusArgument>() >> root;
    QStringList labels;
    // Children travel as variants, each of which holds a whole layout and is read out one at a
    // time.
    for (const QVariant& child : root.children) {
        sni::MenuLayout c;
        child.value<QDBusArgument>() >> c;
        labels << c.properties.value("label").toString();
    }
    EXPECT_EQ(labels, QStringList({"_Restore", "_Exit"}));

    // Qt leaves out, without a word, a member whose types it cannot put on the bus.
    struct Members {
        QString path;
        QStringList names;
    };
    const Members exported[] = {
        {item,
         {"Activate", "ContextMenu", "SecondaryActivate", "Scroll", "NewIcon", "NewToolTip",
          "IconPixmap", "ToolTip", "Menu"}},
        {menu,
         {"GetLayout", "GetGroupProperties", "GetProperty", "Event", "EventGroup", "AboutToShow",
          "AboutToShowGroup", "ItemsPropertiesUpdated", "LayoutUpdated", "Version"}},
    };
    // Looks for the names in the introspection text, so a member that Qt dropped is found here
    // even when no call below uses it.
    for (const Members& m : exported) {
        const QDBusMessage xml = Call(m.path, "org.freedesktop.DBus.Introspectable", "Introspect");
        ASSERT_EQ(xml.type(), QDBusMessage::ReplyMessage);
        const QString text = xml.arguments().at(0).toString();
        for (const QString& name : m.names)
            EXPECT_TRUE(text.contains("name=\"" + name + "\""))
                << m.path.toStdString() << " has no " << name.toStdString();
    }

    sni::MenuItems items;
    // Asks for item 2 and for its label alone, so the answer must have that one item with that one
    // property and nothing more.
    const QDBusMessage group = Call(menu, kMenuInterface, "GetGroupProperties",
                                    {QVariant::fromValue(QList<int>{2}), QStringList{"label"}});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    group.arguments().at(0).value<QDBusArgument>() >> items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id, 2);
    EXPECT_EQ(items[0].properties, (QVariantMap{{"label", "_Exit"}}));

    struct Case {
        const char* name;
        QString path, interface, method;
        QVariantList args;
        // The exact list the listener must have; an empty one means that the call is accepted and
        // has no effect.
        std::vector<std::string> heard;
    };
    const QDBusVariant none(QVariant(0));
    sni::MenuEvents exitGroup{{2, "clicked", none, 0}};
    // The codes 514 and 517 are the Windows messages for a left and a right button release, so an
    // activation looks like a left click on the icon and a context menu request like a right one.
    // The event's time is written 0u because the bus type is unsigned, and a plain 0 would go out
    // as a signed integer.
    const Case cases[] = {
        {"Activate", item, kItemInterface, "Activate", {0, 0}, {"callback 512 1 514"}},
        {"ContextMenu", item, kItemInterface, "ContextMenu", {3, 4}, {"callback 512 1 517"}},
        {"SecondaryActivate", item, kItemInterface, "SecondaryActivate", {0, 0}, {}},
        {"Restore clicked",
         menu,
         kMenuInterface,
         "Event",
         {1, "clicked", QVariant::fromValue(none), 0u},
         {"restore"}},
        {"Exit hovered",
         menu,
         kMenuInterface,
         "Event",
         {2, "hovered", QVariant::fromValue(none), 0u},
         {}},
        {"Exit clicked in a group",
         menu,
         kMenuInterface,
         "EventGroup",
         {QVariant::fromValue(exitGroup)},
         {"exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.events.clear();
        const QDBusMessage reply = Call(c.path, c.interface, c.method, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // Runs the loop a little longer, so that a callback delivered after the reply is heard,
        // and an unwanted one too.
        SpinFor(100);
        EXPECT_EQ(listener.events, c.heard);
    }
    // The menu's items are 1 and 2, so 7 names none of them and has to be answered with an error,
    // not ignored.
    const QDBusMessage unknown =
        Call(menu, kMenuInterface, "Event", {7, "clicked", QVariant::fromValue(none), 0u});
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage) << "an event for no item was taken";

    // A double click on GNOME's AppIndicator extension: an activation token
    // first, which the item does not take (the extension goes on when told the
    // method is unknown), then one Activate, which restores the window.
    listener.events.clear();
    const QDBusMessage token =
        Call(item, kItemInterface, "ProvideXdgActivationToken", {QStringLiteral("token")});
    EXPECT_EQ(token.errorName(), "org.freedesktop.DBus.Error.UnknownMethod");
    // The reply shows that the call was taken, and the single callback below shows that the
    // refused token left no click of its own.
    EXPECT_EQ(Call(item, kItemInterface, "Activate", {0, 0}).type(), QDBusMessage::ReplyMessage);
    SpinFor(100);
    EXPECT_EQ(listener.events, std::vector<std::string>{"callback 512 1 514"});
}

// The time as the test sets it, for the items' clocks: a hold ends when the
// test moves the time past it.
struct SteppedTime {
    std::int64_t nowMs = 0;
    std::int64_t dueAtMs = 0;
    std::function<void()> due;

    // Runs a hold at its own due time, not at the end of the step, so code that reads the clock
    // inside it sees the exact moment. With the time at 0 and a hold due at 1000, Advance(999)
    // only moves the time, and Advance(1) then runs the hold. The loop also catches a new hold
    // that falls due within the same step.
    void Advance(std::int64_t ms) {
        const std::int64_t until = nowMs + ms;
        while (due && dueAtMs <= until) {
            nowMs = dueAtMs;
            // Taken out and cleared before it runs, because the call may set a new hold through
            // CallAfter, which clearing afterwards would wipe out. The explicit null is needed
            // since a moved-from function has no defined content.
            std::function<void()> call = std::move(due);
            due = nullptr;
            call();
        }
        nowMs = until;
    }
};

class SteppedClock final : public qm::qt::PacerClock {
  public:
    explicit SteppedClock(std::shared_ptr<SteppedTime> time) : m_time(std::move(time)) {}
    ~SteppedClock() override { m_time->due = nullptr; }  // the item's hold goes with it
    std::int64_t NowMs() const override { return m_time->nowMs; }
    void CallAfter(std::int64_t waitMs, std::function<void()> due) override {
        // There is room for one waiting call; a second CallAfter replaces the first.
        m_time->dueAtMs = m_time->nowMs + waitMs;
        m_time->due = std::move(due);
    }

  private:
    // Shared with the test, which goes on moving the time after it has handed the clock to the
    // item.
    std::shared_ptr<SteppedTime> m_time;
};

// Counts the item's NewToolTip signals as a host sees them.
class TipCounter : public QObject {
    Q_OBJECT
  public:
    int count = 0;
  public slots:
    void NewToolTip() { ++count; }
};

TEST_F(StatusNotifier, TipChangesGoOutAtMostOnceASecondAndTheLatestLast) {
    auto time = std::make_shared<SteppedTime>();
    // Set before the watcher starts, so that the item made for it runs on the stepped time. The
    // other kinds get no icon, which leaves StatusNotifier as the one tray in this test.
    area->SetIconFactory([time](qm::qt::TrayKind kind) -> std::unique_ptr<qm::qt::ITrayIcon> {
        if (kind != qm::qt::TrayKind::StatusNotifier) return nullptr;
        return std::make_unique<StatusNotifierItem>(QDBusConnection::sessionBus(),
                                                    std::make_unique<SteppedClock>(time));
    });
    StartWatcher();
    ASSERT_NE(Add(4, "Bytes received: 0 Bytes sent: 0"), 0);
    ASSERT_TRUE(Registered(1));
    TipCounter tips;
    // Connected after the registration, because the service name to listen to is known only then.
    ASSERT_TRUE(watcherBus->connect(watcher->registrations.back().service, "/StatusNotifierItem",
                                    kItemInterface, "NewToolTip", &tips, SLOT(NewToolTip())));
    // The item's signals go out before its answer to a later call: once the
    // answer is back, they have reached the host's connection.
    auto hostHasSeenAll = [&] {
        // A round trip to the item serves as the barrier; processEvents then delivers the signals
        // that are queued for the counter in this thread.
        Property("Status");
        QCoreApplication::processEvents();
    };
    time->Advance(1100);  // past the first read, which the host makes at registration

    // All five changes fall on the same stepped moment: the first goes out at once, and the other
    // four share one hold.
    for (int i = 1; i <= 5; ++i)
        ASSERT_NE(Modify(4, "Bytes received: " + std::to_string(i) + " Bytes sent: 0"), 0);
    hostHasSeenAll();
    EXPECT_EQ(tips.count, 1) << "a change a second late, or every change sent";
    sni::ToolTip tip;
    // A host that reads the property gets the newest text even while the signal for it is held
    // back.
    Property("ToolTip").value<QDBusArgument>() >> tip;
    EXPECT_EQ(tip.title, "Bytes received: 5 Bytes sent: 0") << "the property lags the tip";

    // Stops one millisecond short of the period, and the next step adds that millisecond, so the
    // hold has to end exactly on time and neither sooner nor later.
    time->Advance(StatusNotifierItem::kTipPeriodMs - 1);
    hostHasSeenAll();
    EXPECT_EQ(tips.count, 1) << "the latest tip sent before the second was over";
    time->Advance(1);
    hostHasSeenAll();
    ASSERT_EQ(tips.count, 2) << "the latest tip never sent";
    // More than a whole period passes without a change, so a pacer that signalled on a fixed beat
    // would be caught here.
    time->Advance(1200);
    hostHasSeenAll();
    EXPECT_EQ(tips.count, 2) << "a signal with no change";
}

TEST(TipPacer, LetsOneChangeThroughAPeriodAndHoldsTheRest) {
    struct Step {
        const char* what;  // "change" or "flush"
        std::int64_t at;
        TipPacer::Step step;  // for a change
        std::int64_t wait;    // for a held change; for a flush: 1 sent, 0 nothing
    };
    using S = TipPacer::Step;
    // The waits follow from the last send. After the send at 0, a change at 200 waits 1000 - 200 =
    // 800, and one at 400 joins that hold. The flush at 1000 sends, and a second one finds nothing
    // left. A change at 1500 then waits until 2000, so 500. The changes at 3500 and 4600 come 1500
    // and 1100 after the send before them and go out at once.
    const Step steps[] = {
        {"change", 0, S::SendNow, 0},       {"change", 200, S::HoldThenFlush, 800},
        {"change", 400, S::AlreadyHeld, 0}, {"flush", 1000, S::SendNow, 1},
        {"flush", 1000, S::SendNow, 0},     {"change", 1500, S::HoldThenFlush, 500},
        {"flush", 2000, S::SendNow, 1},     {"change", 3500, S::SendNow, 0},
        {"change", 4600, S::SendNow, 0},
    };
    // One pacer goes through all the steps, so each row depends on the ones before it and the
    // order of the table matters.
    TipPacer pacer(1000);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(s.at));
        if (std::string(s.what) == "flush") {
            EXPECT_EQ(pacer.Flush(s.at), s.wait == 1);
            continue;
        }
        const TipPacer::Decision d = pacer.Changed(s.at);
        EXPECT_EQ(d.step, s.step);
        // The wait has a meaning for a new hold only, so it is not compared for the other steps.
        if (s.step == S::HoldThenFlush) {
            EXPECT_EQ(d.waitMs, s.wait);
        }
    }
}

}  // namespace

#include "StatusNotifierTest.moc"
