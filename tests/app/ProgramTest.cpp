#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "Application.h"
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

TEST(Program, SaysWhenThereIsNoDisplayInsteadOfLettingQtAbort) {
    const std::string none =
        "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> environment;
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing", {}, {}, none},
        {"an empty DISPLAY", {{"DISPLAY", ""}}, {}, none},
        {"an X display", {{"DISPLAY", ":0"}}, {}, ""},
        {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, ""},
        {"a chosen platform", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, ""},
        {"a platform argument", {}, {"-platform", "offscreen"}, ""},
    };
    const char* keys[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::pair<std::string, const char*>> saved;
    for (const char* key : keys) {
        const char* value = std::getenv(key);
        saved.emplace_back(key, value ? strdup(value) : nullptr);
    }
    for (const Case& c : cases) {
        for (const char* key : keys) unsetenv(key);
        for (const auto& [key, value] : c.environment) setenv(key, value, 1);
        std::vector<std::string> words = {"quillmere"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        EXPECT_EQ(qm::qt::MissingDisplay(static_cast<int>(argv.size()), argv.data()), c.expected)
            << c.name;
    }
    for (const auto& [key, value] : saved) {
        if (value)
            setenv(key.c_str(), value, 1);
        else
            unsetenv(key.c_str());
        std::free(const_cast<char*>(value));
    }
}

}  // namespace
