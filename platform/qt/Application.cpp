#include "Application.h"

#include <QApplication>

namespace qm::qt {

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
    auto* app = new QApplication(*argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    return app;
}

}  // namespace qm::qt
