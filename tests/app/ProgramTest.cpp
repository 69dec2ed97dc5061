#include <gtest/gtest.h>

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

}  // namespace
