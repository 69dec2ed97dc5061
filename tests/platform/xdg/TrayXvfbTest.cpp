// The notification area for real: an Xvfb display of its own, a window manager
// and an XEmbed tray host (QM_TRAY_HOST: trayer, tint2, or tint2-argb: tint2
// beside a compositing manager, asking for icons with an alpha channel),
// driven with xdotool.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include "EventLoopSteps.h"
#include "FormWindow.h"
#include "LinuxDesktop.h"
#include "NotificationArea.h"
#include "NotifyIconData.h"
#include "QtToolkit.h"
#include "RecordingForm.h"
#include "X11Hints.h"
#include "XEmbedDock.h"
#include "XEmbedTrayIcon.h"

namespace {

using qm::qt::QtToolkit;
using qm::test::RecordingForm;
using qm::test::SpinFor;
using qm::test::SpinUntil;
namespace shell = qm::shell;

pid_t Spawn(const std::vector<std::string>& argv, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) close(fd);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = 0;
}

bool OnPath(const char* tool) {
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

std::array<std::uint8_t, shell::kRecordSize> Record(std::uint32_t hWnd, std::uint32_t hIcon,
                                                    const std::string& tip) {
    qm::NotifyIconData nid;
    nid.cbSize = shell::kRecordSize;
    nid.hWnd = hWnd;
    nid.uID = 1;
    nid.uFlags = shell::kNifMessage | shell::kNifIcon | shell::kNifTip;
    nid.uCallbackMessage = shell::kWmMouseMove;
    nid.hIcon = hIcon;
    // One character per byte, then a NUL and spaces, as the window writes it.
    nid.szTip = std::u16string(tip.begin(), tip.end()) + u'\0';
    return nid.Encode();
}

class TrayOnXvfb : public ::testing::Test {
  protected:
    static inline pid_t xvfb = 0, wm = 0, host = 0, compositor = 0;
    static inline std::string skip;
    static inline std::string hostName;

    static void SetUpTestSuite() {
        const char* h = std::getenv("QM_TRAY_HOST");
        hostName = h ? h : "trayer";
        std::vector<std::string> tools = {"Xvfb",   "openbox", "xdotool",
                                          "import", "xprop",   "xwininfo"};
        if (Argb())
            tools.insert(tools.end(), {"tint2", "xcompmgr"});
        else
            tools.push_back(hostName);
        for (const std::string& tool : tools)
            if (!OnPath(tool.c_str())) skip += std::string(skip.empty() ? "" : ", ") + tool;
        if (!skip.empty()) {
            skip = "not installed: " + skip;
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            skip = "no pipe";
            return;
        }
        // -noreset: a client that leaves last would reset the server under
        // one that is still connecting.
        xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp", "-noreset"},
                     fds[1]);
        close(fds[1]);
        std::string display;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        if (display.empty()) {
            skip = "Xvfb gave no display number";
            return;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no StatusNotifier host: the XEmbed tray it is
        wm = Spawn({"openbox", "--sm-disable"});
        if (Argb()) compositor = Spawn({"xcompmgr"});
        StartHost();
        delete new QtToolkit;  // makes the application object on this display
    }

    // tint2's default panel with its task list and notification area only: no
    // launcher reading this machine's applications and icon themes, no clock.
    // With a compositing manager, tint2 draws itself translucent if asked to.
    static std::string Tint2Config() {
        static QTemporaryDir dir;
        const std::string path = dir.filePath("tint2rc").toStdString();
        std::ifstream in("/etc/xdg/tint2/tint2rc");
        std::ofstream out(path);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("launcher_item_app", 0) == 0) continue;
            if (line.rfind("panel_items", 0) == 0) line = "panel_items = TS";
            if (Argb() && line.rfind("disable_transparency", 0) == 0)
                line = "disable_transparency = 0";
            out << line << "\n";
        }
        return path;
    }

    static bool Argb() { return hostName == "tint2-argb"; }

    static void StartHost() {
        if (hostName == "tint2" || Argb())
            host = Spawn({"tint2", "-c", Tint2Config()});
        else
            host = Spawn(
                {"trayer", "--edge",        "top",   "--align",      "right",    "--widthtype",
                 "pixel",  "--width",       "96",    "--heighttype", "pixel",    "--height",
                 "32",     "--transparent", "false", "--tint",       "0x404040", "--expand",
                 "false",  "--SetDockType", "true"});
    }

    static void TearDownTestSuite() {
        Stop(host);
        Stop(compositor);
        Stop(wm);
        Stop(xvfb);
    }

    void SetUp() override {
        if (!skip.empty()) GTEST_SKIP() << skip;
        // Generous: a panel may take long to start beside other suites.
        ASSERT_TRUE(SpinUntil([] { return qm::qt::XEmbedTrayPresent(); }, 60000))
            << hostName << " offered no notification area on " << std::getenv("DISPLAY");
        toolkit = std::make_unique<QtToolkit>(qm::qt::LinuxDesktop());
        toolkit->Create(form);
    }
    void TearDown() override {
        if (toolkit) toolkit->Unload();
        toolkit.reset();
        SpinFor(200);
    }

    int Notify(std::uint32_t message, int picture, const std::string& tip) {
        auto r = Record(toolkit->hWnd(), toolkit->ImageList1IconHandle(picture), tip);
        return toolkit->Shell_NotifyIconA(message, r.data());
    }

    // The tray's window of our icon, once the host has embedded it.
    static QWidget* IconWidget() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("XEmbedTrayIcon") && w->isVisible() &&
                w->width() > 1)
                return w;
        return nullptr;
    }
    // Where X has the icon: the tray moves it inside windows of its own.
    static QRect IconRect() {
        QWidget* w = IconWidget();
        return w ? qm::qt::ScreenRect(*w) : QRect();
    }

    static QString ShownTip() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (std::strcmp(w->metaObject()->className(), "QTipLabel") == 0 && w->isVisible())
                return w->property("text").toString();
        return {};
    }

    // The docked window's name, as the tray reads it from X (_NET_WM_NAME).
    static QString DockedName() {
        QWidget* w = IconWidget();
        if (!w) return {};
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(w->winId()), "_NET_WM_NAME"});
        xprop.waitForFinished(5000);
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const auto quote = out.indexOf('"');
        return quote < 0 ? out : out.mid(quote + 1, out.lastIndexOf('"') - quote - 1);
    }

    // The depth of the icon's window: 32 on a visual with an alpha channel.
    static int IconDepth() {
        QWidget* w = IconWidget();
        if (!w) return 0;
        QProcess xwininfo;
        xwininfo.start("xwininfo", {"-id", QString::number(w->winId())});
        xwininfo.waitForFinished(5000);
        const QString out = QString::fromUtf8(xwininfo.readAllStandardOutput());
        const auto at = out.indexOf("Depth:");
        return at < 0 ? 0 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    }

    // The window manager's state of a window: "Normal", "Iconic", "Withdrawn" or "".
    static QString WmState(QWidget* w) {
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(w->winId()), "WM_STATE"});
        xprop.waitForFinished(5000);
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
        for (const char* state : {"Normal", "Iconic", "Withdrawn"})
            if (out.contains(QStringLiteral("window state: ") + state)) return state;
        return {};
    }

    static void Xdotool(const QStringList& args) {
        QProcess::execute("xdotool", args);
        SpinFor(50);
    }

    // Pixels of a colour inside the icon's place on the screen.
    int Count(const QRect& place, QRgb colour, const QString& save = {}) {
        const QString dir = QM_SCREENSHOT_DIR;
        QDir().mkpath(dir);
        const QString path = dir + "/tray-" + QString::fromStdString(hostName) +
                             (save.isEmpty() ? "-probe" : "-" + save) + ".png";
        QProcess::execute("import", {"-window", "root", path});
        const QImage shot(path);
        int n = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if (shot.valid(x, y) && (shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
        return n;
    }

    void Hover(const QRect& place, const QString& tip) {
        Xdotool({"mousemove", "0", "400"});
        SpinUntil([] { return ShownTip().isEmpty(); }, 3000);
        SpinFor(300);
        // Qt wakes tooltips on pointer motion over the widget: arrive, then move a little.
        const QPoint c = place.center();
        Xdotool({"mousemove", QString::number(c.x() - 1), QString::number(c.y() - 1)});
        SpinFor(100);
        Xdotool({"mousemove", QString::number(c.x()), QString::number(c.y())});
        EXPECT_TRUE(SpinUntil([&] { return ShownTip() == tip; }, 5000))
            << "tip not seen: wanted \"" << tip.toStdString() << "\", shown \""
            << ShownTip().toStdString() << "\"";
    }

    RecordingForm form;
    std::unique_ptr<QtToolkit> toolkit;
};

constexpr QRgb kYellow = 0xFFFF00;
constexpr QRgb kOlive = 0x808000;

TEST_F(TrayOnXvfb, TheIconShowsItsPictureAndTipAndFollowsModifyRequests) {
    ASSERT_NE(Notify(shell::kNimAdd, 4, "Bytes received: 0 Bytes sent: 0"), 0);
    ASSERT_TRUE(SpinUntil([] { return IconWidget() != nullptr; }, 10000))
        << "no icon embedded in " << hostName;
    SpinFor(500);
    const QRect place = IconRect();
    ASSERT_TRUE(place.isValid());
    EXPECT_GT(Count(place, kYellow, "added"), 0)
        << "picture 4's lit screens not seen at " << place.x() << "," << place.y();
    // The tray's own visual: with an alpha channel the picture is drawn over
    // transparency, else over the tray's background.
    EXPECT_EQ(IconDepth(), Argb() ? 32 : 24);
    Hover(place, "Bytes received: 0 Bytes sent: 0");
    // Trays that hand XEmbed icons on to a StatusNotifierItem host show this name.
    EXPECT_EQ(DockedName(), "Bytes received: 0 Bytes sent: 0");

    ASSERT_NE(Notify(shell::kNimModify, 1, "Bytes received: 1234 Bytes sent: 56"), 0);
    SpinFor(500);
    EXPECT_EQ(DockedName(), "Bytes received: 1234 Bytes sent: 56");
    EXPECT_EQ(Count(place, kYellow), 0) << "a lit screen is still shown after picture 1";
    EXPECT_GT(Count(place, kOlive, "modified"), 0) << "picture 1's unlit screens not seen";
    Hover(place, "Bytes received: 1234 Bytes sent: 56");
}

TEST_F(TrayOnXvfb, AnOpenTipFollowsEveryModifyWhileThePointerRestsOnTheIcon) {
    ASSERT_NE(Notify(shell::kNimAdd, 4, "Bytes received: 10 Bytes sent: 20"), 0);
    ASSERT_TRUE(SpinUntil([] { return IconWidget() != nullptr; }, 10000))
        << "no icon embedded in " << hostName;
    SpinFor(500);
    const QRect place = IconRect();
    ASSERT_TRUE(place.isValid());
    Hover(place, "Bytes received: 10 Bytes sent: 20");
    // Five refreshes a second, as under traffic; the tip must never lag a second.
    for (int i = 1; i <= 10; ++i) {
        const std::string tip = "Bytes received: " + std::to_string(10 + i * 1500) +
                                " Bytes sent: " + std::to_string(20 + i * 700);
        ASSERT_NE(Notify(shell::kNimModify, 4, tip), 0);
        EXPECT_TRUE(SpinUntil([&] { return ShownTip() == QString::fromStdString(tip); }, 1000))
            << "the open tip shows \"" << ShownTip().toStdString() << "\" a second after \"" << tip
            << "\"";
        SpinFor(200);
    }
    Count(QRect(), 0, "tip-followed");
}

TEST_F(TrayOnXvfb, ClicksOnTheIconReachTheWindowAsTheirMouseMessages) {
    ASSERT_NE(Notify(shell::kNimAdd, 4, "tip"), 0);
    ASSERT_TRUE(SpinUntil([] { return IconWidget() != nullptr; }, 10000))
        << "no icon embedded in " << hostName;
    SpinFor(300);
    const QRect place = IconRect();
    const QString x = QString::number(place.center().x()), y = QString::number(place.center().y());
    struct Case {
        const char* button;
        int code;
    };
    for (const Case& c : {Case{"1", 514}, Case{"3", 517}, Case{"2", 520}}) {
        SCOPED_TRACE(c.code);
        form.mouseX.clear();
        Xdotool({"mousemove", x, y, "click", c.button});
        ASSERT_TRUE(SpinUntil([&] { return !form.mouseX.empty(); }, 5000))
            << "button " << c.button << " on the icon reached no mouse-move handler";
        EXPECT_FLOAT_EQ(form.mouseX.front(),
                        static_cast<float>(c.code * toolkit->TwipsPerPixelX()));
        SpinFor(600);  // past the double-click time
    }
    // A double click: the first press as a click, the second as the double click.
    form.mouseX.clear();
    Xdotool({"mousemove", x, y, "click", "--repeat", "2", "--delay", "60", "1"});
    ASSERT_TRUE(SpinUntil([&] { return form.mouseX.size() >= 2; }, 5000))
        << "a double click on the icon reached the handler " << form.mouseX.size() << " times";
    const float tpp = static_cast<float>(toolkit->TwipsPerPixelX());
    EXPECT_FLOAT_EQ(form.mouseX.front(), 514 * tpp);
    EXPECT_FLOAT_EQ(form.mouseX.back(), 515 * tpp);
}

TEST_F(TrayOnXvfb, DeleteTakesTheIconAway) {
    ASSERT_NE(Notify(shell::kNimAdd, 4, "tip"), 0);
    ASSERT_TRUE(SpinUntil([] { return IconWidget() != nullptr; }, 10000))
        << "no icon embedded in " << hostName;
    SpinFor(300);
    const QRect place = IconRect();
    ASSERT_NE(Notify(shell::kNimDelete, 4, ""), 0);
    EXPECT_TRUE(SpinUntil([] { return IconWidget() == nullptr; }, 5000)) << "the icon stayed";
    SpinFor(500);
    EXPECT_EQ(Count(place, kYellow, "deleted"), 0) << "the icon's picture is still on the screen";
    EXPECT_EQ(Notify(shell::kNimModify, 1, "late"), 0) << "a modify after the delete";
}

// The icon itself, with no notification area to look at the trays again: a
// tray that replaces the one it was in announces itself, and gets the icon.
TEST_F(TrayOnXvfb, TheIconMovesToATrayThatReplacesItsOwn) {
    QPixmap yellow(16, 16);
    yellow.fill(QColor::fromRgb(kYellow));
    qm::qt::XEmbedTrayIcon icon;
    icon.setIcon(QIcon(yellow));
    icon.setToolTip(QStringLiteral("replaced"));
    icon.show();
    ASSERT_TRUE(SpinUntil([&] { return icon.Docked() != nullptr; }, 10000))
        << "no icon embedded in " << hostName;
    const WId first = icon.Docked()->winId();

    Stop(host);
    StartHost();
    ASSERT_TRUE(SpinUntil([&] { return icon.Docked() && icon.Docked()->winId() != first; }, 60000))
        << "the new " << hostName << " did not get the icon";
    SpinFor(500);
    EXPECT_GT(Count(qm::qt::ScreenRect(*icon.Docked()), kYellow, "replaced"), 0)
        << "the icon not drawn in the new tray";
    EXPECT_EQ(DockedName(), "replaced");
}

// Last: it stops the host and starts a new one.
TEST_F(TrayOnXvfb, AHiddenWindowComesBackMinimizedWhenTheTrayGoesAndTheIconReturnsWithTheNext) {
    toolkit->Show();
    ASSERT_NE(Notify(shell::kNimAdd, 4, "tip"), 0);
    ASSERT_TRUE(SpinUntil([] { return IconWidget() != nullptr; }, 10000))
        << "no icon embedded in " << hostName;
    QWidget* window = toolkit->Window();
    toolkit->SetWindowState(qm::WindowState::Minimized);
    toolkit->Hide();
    SpinFor(300);
    ASSERT_FALSE(window->isVisible());

    Stop(host);
    EXPECT_TRUE(SpinUntil([&] { return window->isVisible() && WmState(window) == "Iconic"; }, 3000))
        << "the tray went and the window stayed out of reach (WM_STATE "
        << WmState(window).toStdString() << ")";
    EXPECT_EQ(toolkit->GetWindowState(), qm::WindowState::Minimized);
    EXPECT_EQ(Count(QRect(0, 0, 1024, 40), kYellow, "host-gone"), 0) << "an icon without a tray";

    StartHost();
    EXPECT_TRUE(SpinUntil([] { return IconWidget() != nullptr; }, 5000))
        << "the icon did not come back with the new " << hostName;
    SpinFor(1500);
    EXPECT_TRUE(window->isVisible()) << "the window hid into the new tray by itself";
    EXPECT_EQ(WmState(window), "Iconic");
    const QRect place = IconRect();
    EXPECT_GT(Count(place, kYellow, "host-back"), 0) << "picture 4 not seen in the new tray";
}

}  // namespace
