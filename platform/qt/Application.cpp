/*
 * Prepares the environment in which Qt picks its platform and session bus, creates the
 * QApplication, and explains beforehand why no display could be opened. MakeApplication puts the
 * choices of PreferredPlatform and SessionBusAddress into environment variables before it
 * constructs the application. MissingDisplay goes through the same choices without changing
 * anything and tests each candidate with the caller's probe, so the two must keep the same order
 * of precedence.
 */
#include "Application.h"

#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>

namespace qm::qt {

namespace {

// The name carries one dash, so comparing from arg + 1 accepts the form with two: "--display"
// matches "-display".
bool IsOption(const char* arg, const char* name) {
    return std::strcmp(arg, name) == 0 || (arg[0] == '-' && std::strcmp(arg + 1, name) == 0);
}

// The value of the toolkit's option "-name" (or "--name"), or null.
const char* OptionValue(int argc, char** argv, const char* name) {
    const char* value = nullptr;
    // A later option overrides an earlier one. The value is stepped over, so it is not itself read
    // as an option, and an option in last place has no value and is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (IsOption(argv[i], name)) value = argv[++i];
    return value;
}

}  // namespace

QByteArray PreferredPlatform() {
    // QT_QPA_PLATFORM counts as the user's choice even when set to an empty string, while an empty
    // WAYLAND_DISPLAY counts as none.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("x11"))
        return {};
    return "wayland;xcb";
}

QByteArray SessionBusAddress() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return {};
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QByteArray socket = runtime + "/bus";
        struct stat st {};
        // The path must be a socket owned by this user; anything else there falls through to
        // "disabled:".
        if (::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
            return "unix:path=" + socket;
    }
    return "disabled:";
}

bool ChoosesXDisplay(int argc, char** argv) {
    return OptionValue(argc, argv, "-display") != nullptr;
}

std::string MissingDisplay(int argc, char** argv, const DisplayProbe& canOpen) {
    const char* platformArgument = OptionValue(argc, argv, "-platform");
    const char* displayArgument = OptionValue(argc, argv, "-display");
    const QByteArray x = displayArgument ? QByteArray(displayArgument) : qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // The command line goes before the environment, and an empty result from either means that no
    // platform was chosen.
    QByteArray platforms =
        platformArgument ? QByteArray(platformArgument) : qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        if (x.isEmpty() && wayland.isEmpty())
            return "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        // With -display the Wayland preference is passed over, as in MakeApplication, and X11 is
        // tested.
        platforms = ChoosesXDisplay(argc, argv) ? QByteArray() : PreferredPlatform();
        if (platforms.isEmpty()) platforms = "xcb";
    }
    // Qt tries the platforms of a list in turn; each may carry ":options".
    std::vector<std::string> reasons;
    for (const QByteArray& entry : platforms.split(';')) {
        // Drops the options of an entry: "xcb:name=value" is tested as "xcb".
        const QByteArray name = entry.split(':').first();
        if (name == "xcb") {
            if (x.isEmpty())
                reasons.push_back("DISPLAY is not set");
            else if (canOpen("xcb", x.toStdString()))
                return {};
            else
                reasons.push_back("cannot connect to the X display " + x.toStdString());
        } else if (name.startsWith("wayland")) {
            // Qt's Wayland platform takes wayland-0 when WAYLAND_DISPLAY is not set.
            const std::string display = wayland.isEmpty() ? "wayland-0" : wayland.toStdString();
            if (canOpen("wayland", display)) return {};
            reasons.push_back("cannot connect to the Wayland display " + display);
        } else if (!name.isEmpty()) {
            // Any other platform ends the search with no complaint, even when entries before it
            // failed.
            return {};
        }
    }
    if (reasons.empty()) return {};
    std::string why = "no display to show the window on (";
    // Comparing addresses finds the first reason, which takes no separator. For "wayland;xcb" with
    // both failing, the brackets hold the Wayland reason, "; " and then the X one.
    for (const std::string& r : reasons) why += (&r == reasons.data() ? "" : "; ") + r;
    return why + ")";
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    // Both variables must be set before the constructor below, which loads the platform plugin.
    if (const QByteArray platform = PreferredPlatform();
        !platform.isEmpty() && !ChoosesXDisplay(argc, argv))
        qputenv("QT_QPA_PLATFORM", platform);
    if (const QByteArray bus = SessionBusAddress(); !bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    return app;
}

QApplication* EnsureApplication(int* argc, char** argv) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so the
    // defaults are static.
    static int defaultArgc = 1;
    static char name[] = "quillmere";
    static char* defaultArgv[] = {name, nullptr};
    if (!argc) {
        argc = &defaultArgc;
        argv = defaultArgv;
    }
    // Lives as long as the process.
    return MakeApplication(*argc, argv).release();
}

}  // namespace qm::qt
