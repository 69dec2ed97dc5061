#include "Application.h"

#include <QApplication>

namespace qm::qt {

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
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
