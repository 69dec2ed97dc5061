#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <QApplication>

#include "Program.h"

namespace {

TEST(Program, ACopyUnderAnotherNameKeepsTheAppIdAndOutlivesItsLastWindow) {
    char name[] = "/tmp/renamed-copy";
    char* argv[] = {name, nullptr};
    int argc = 1;
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    qm::app::Program program(argc, argv);
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("quillmere"));
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST(Program, WritesDatesInTheUsersLocaleAndItsCodeSet) {
    setenv("LC_ALL", "el_GR.ISO-8859-7", 1);
    setenv("TZ", "UTC", 1);
    char name[] = "quillmere";
    char* argv[] = {name, nullptr};
    int argc = 1;
    qm::app::Program program(argc, argv);
    const char* time = std::setlocale(LC_TIME, nullptr);
    if (time == nullptr || std::string(time) != "el_GR.ISO-8859-7")
        GTEST_SKIP() << "no el_GR.ISO-8859-7 locale (locales-all)";
    // 22 December 2026, 16:02:03.
    EXPECT_EQ(program.Form().DateTimeText().Text(46378.0 + 57723.0 / 86400.0),
              u"22/12/2026 04:02:03 \u03BC\u03BC");
}

}  // namespace
