#include "Application.h"

#include <cstring>

#include <QApplication>

namespace qm::qt {

QByteArray PreferredPlatform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("x11"))
        return {};
    return "wayland;xcb";
}

std::string MissingDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return {};
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    if (const QByteArray platform = PreferredPlatform(); !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    return app;
}

QApplication* EnsureApplication(int* argc, char** argv) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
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
