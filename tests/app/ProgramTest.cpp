/*
 * Checks how the program starts up: the application object it builds, the locale it writes dates
 * in, and what it makes of its environment and command line. Two tests build a whole Program,
 * which brings a QApplication with it, so each keeps it as a local that is gone before the next
 * test needs one. The others call MissingDisplay and ReadProgramOptions directly with tables of
 * cases and need no window. MissingDisplay gives an empty text when the program may go on, while
 * ReadProgramOptions gives either the options or an answer to print with an exit code.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <QApplication>

#include "Application.h"
#include "Program.h"
#include "ProgramOptions.h"

namespace {

// The path in argv[0] ends in renamed-copy, yet the desktop file name must still be quillmere, so
// the identity can't come from the name the program was run by.
TEST(Program, ACopyUnderAnotherNameKeepsTheAppIdAndOutlivesItsLastWindow) {
    char name[] = "/tmp/renamed-copy";
    char* argv[] = {name, nullptr};
    int argc = 1;
    // Qt allows one application object per process: one left over from an earlier test would make
    // the checks below look at the wrong object.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    qm::app::Program program(argc, argv);
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("quillmere"));
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

// The day number counts from 30 December 1899, so 46378 is 22 December 2026, and 57723 seconds are
// 16 hours (57600) plus 123 seconds, 16:02:03. The Greek locale writes that on a 12-hour clock
// with its own afternoon mark, whose letters come out right only if the locale's bytes are read as
// ISO-8859-7 and not as UTF-8.
TEST(Program, WritesDatesInTheUsersLocaleAndItsCodeSet) {
    // Set before the Program is made, whose start has to pick the locale up. LC_ALL outranks LANG
    // and the single LC_ variables, so the user's own settings don't matter.
    setenv("LC_ALL", "el_GR.ISO-8859-7", 1);
    setenv("TZ", "UTC", 1);
    char name[] = "quillmere";
    char* argv[] = {name, nullptr};
    int argc = 1;
    qm::app::Program program(argc, argv);
    // A null locale only asks for the current one. Where the Greek locale isn't installed another
    // name comes back and the test is skipped, not failed.
    const char* time = std::setlocale(LC_TIME, nullptr);
    if (time == nullptr || std::string(time) != "el_GR.ISO-8859-7")
        GTEST_SKIP() << "no el_GR.ISO-8859-7 locale (locales-all)";
    // 22 December 2026, 16:02:03.
    EXPECT_EQ(program.Form().DateTimeText().Text(46378.0 + 57723.0 / 86400.0),
              u"22/12/2026 04:02:03 \u03BC\u03BC");
}

// The display check works on the environment, the arguments and a probe passed in, so these cases
// need no X server or compositor. An argument outranks the environment: with DISPLAY at :5, which
// the probe can open, and --display :7, the text complains of :7.
TEST(Program, SaysWhenThereIsNoDisplayInsteadOfLettingQtAbort) {
    const std::string none =
        "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    const std::string prefix = "no display to show the window on (";
    struct Case {
        const char* name;
        // Variables not listed here are unset for the case, which differs from an empty value; the
        // second case shows that an empty DISPLAY gets the same text as none.
        std::vector<std::pair<const char*, const char*>> environment;
        std::vector<std::string> arguments;
        std::string expected;
    };
    // The probe opens :0, :5, wayland-0 and /run/w; every other display is unreachable.
    const Case cases[] = {
        {"nothing", {}, {}, none},
        {"an empty DISPLAY", {{"DISPLAY", ""}}, {}, none},
        {"an X display", {{"DISPLAY", ":0"}}, {}, ""},
        {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, ""},
        {"a chosen platform", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, ""},
        {"a platform argument", {}, {"-platform", "offscreen"}, ""},
        {"an unreachable X display",
         {{"DISPLAY", ":99999"}},
         {},
         prefix + "cannot connect to the X display :99999)"},
        {"a display argument without DISPLAY", {}, {"-display", ":5"}, ""},
        {"a display argument over DISPLAY",
         {{"DISPLAY", ":5"}},
         {"--display", ":7"},
         prefix + "cannot connect to the X display :7)"},
        {"a display argument in a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         {"-display", ":7"},
         prefix + "cannot connect to the X display :7)"},
        {"X11 chosen without DISPLAY",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         {"-platform", "xcb"},
         prefix + "DISPLAY is not set)"},
        {"an unreachable Wayland display with a good X display",
         {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":0"}},
         {},
         ""},
        {"neither display reachable",
         {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":9"}},
         {},
         prefix + "cannot connect to the Wayland display wayland-9; cannot connect to the X "
                  "display :9)"},
        {"Wayland chosen, the default socket", {{"QT_QPA_PLATFORM", "wayland"}}, {}, ""},
        {"Wayland chosen with options, a socket path",
         {{"QT_QPA_PLATFORM", "wayland:option"}, {"WAYLAND_DISPLAY", "/run/w"}},
         {},
         ""},
        {"a list of chosen platforms, the last one works",
         {{"DISPLAY", ":9"}},
         {"-platform", "xcb;offscreen"},
         ""},
    };
    // The expectation inside also checks what is asked: a platform with options such as
    // wayland:option must arrive as plain wayland, and offscreen must not be probed at all.
    const auto probe = [](std::string_view platform, const std::string& display) {
        if (platform == "xcb") return display == ":0" || display == ":5";
        EXPECT_EQ(platform, "wayland");
        return display == "wayland-0" || display == "/run/w";
    };
    // No case sets XDG_SESSION_TYPE; it is cleared with the rest so that the session the tests run
    // in can't sway a result.
    const char* keys[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
    std::vector<std::pair<std::string, const char*>> saved;
    for (const char* key : keys) {
        const char* value = std::getenv(key);
        // Copied, because the pointer from getenv may not survive the setenv and unsetenv calls
        // below. Null records that the variable was unset, so that it isn't restored as empty.
        saved.emplace_back(key, value ? strdup(value) : nullptr);
    }
    for (const Case& c : cases) {
        for (const char* key : keys) unsetenv(key);
        for (const auto& [key, value] : c.environment) setenv(key, value, 1);
        std::vector<std::string> words = {"quillmere"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, so they are taken only once that vector is
        // complete: growing it later could move the strings.
        for (std::string& w : words) argv.push_back(w.data());
        EXPECT_EQ(qm::qt::MissingDisplay(static_cast<int>(argv.size()), argv.data(), probe),
                  c.expected)
            << c.name;
    }
    // The loop above uses EXPECT, not ASSERT, so a failed case still gets here and the environment
    // is put back for later tests.
    for (const auto& [key, value] : saved) {
        if (value)
            setenv(key.c_str(), value, 1);
        else
            unsetenv(key.c_str());
        // Frees the strdup copy; for a variable that was unset this is free(null), which does
        // nothing.
        std::free(const_cast<char*>(value));
    }
}

// Words are read from left to right and the first that settles the matter wins: --help before
// --bogus prints the help, --bogus before --help is refused. After -- everything is an operand,
// even --help. Help and version exit with 0, bad usage with 2.
TEST(Program, AnswersHelpVersionAndBadUsageLikeGnuTools) {
    const std::string tryHelp = "Try 'quillmere --help' for more information.\n";
    struct Case {
        std::vector<const char*> arguments;
        int exit;            // -1: the window starts
        std::string begins;  // the answer's first line and what follows
    };
    const Case cases[] = {
        {{}, -1, ""},
        {{"-platform", "offscreen"}, -1, ""},
        {{"--platform", "xcb", "-display", ":3", "--display", ":4"}, -1, ""},
        {{"--help"}, 0, "Usage: quillmere [-platform NAME] [-display DISPLAY]\n"},
        {{"--help", "--bogus"}, 0, "Usage: quillmere "},
        {{"--version"}, 0, "quillmere (Quillmere) " QM_VERSION "\nCopyright (C) 2026 "},
        {{"--version", "--help"}, 0, "quillmere (Quillmere) "},
        {{"--bogus"}, 2, "quillmere: unrecognized option '--bogus'\n" + tryHelp},
        {{"--bogus", "--help"}, 2, "quillmere: unrecognized option '--bogus'\n" + tryHelp},
        {{"-x"}, 2, "quillmere: unrecognized option '-x'\n" + tryHelp},
        {{"--help=all"}, 2, "quillmere: option '--help' doesn't allow an argument\n" + tryHelp},
        {{"stray"}, 2, "quillmere: extra operand 'stray'\n" + tryHelp},
        {{"-"}, 2, "quillmere: extra operand '-'\n" + tryHelp},
        {{"--", "--help"}, 2, "quillmere: extra operand '--help'\n" + tryHelp},
        {{"-platform"}, 2, "quillmere: option '-platform' requires an argument\n" + tryHelp},
        {{"-platform=xcb"}, 2, "quillmere: unrecognized option '-platform=xcb'\n" + tryHelp},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"quillmere"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string line;
        for (const char* a : c.arguments) line += std::string(" ") + a;
        SCOPED_TRACE("quillmere" + line);
        const auto options =
            qm::app::ReadProgramOptions(static_cast<int>(argv.size()), argv.data());
        const auto* answer = std::get_if<qm::cli::Answer>(&options);
        if (c.exit < 0) {
            // The text after << is evaluated only when the check fails, and then answer isn't
            // null.
            EXPECT_EQ(answer, nullptr) << answer->text;
            continue;
        }
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->exit, c.exit);
        EXPECT_EQ(answer->text.substr(0, c.begins.size()), c.begins);
        // Help and version are compared by their beginning alone, so their text can grow; a
        // refusal must match to its last character.
        if (c.exit == 2) {
            EXPECT_EQ(answer->text, c.begins);
        }
    }
}

// The interface name can follow as the next word or after an equals sign, and its UTF-8 bytes must
// come through unchanged. These options mix with Qt's own in any order, as the case with -platform
// in the middle shows.
TEST(Program, TakesTheInterfaceToStartOnAndTheRatesForThisRun) {
    const std::string tryHelp = "Try 'quillmere --help' for more information.\n";
    struct Case {
        std::vector<const char*> arguments;
        std::optional<std::string> interface;
        bool rates;
        std::string refused;  // empty: taken
    };
    const Case cases[] = {
        {{}, std::nullopt, false, ""},
        {{"--interface", "eth0"}, "eth0", false, ""},
        {{"--interface=wl\xc3\xa4n0", "--rates"}, "wl\xc3\xa4n0", true, ""},
        {{"--rates", "-platform", "offscreen", "--interface", "lo"}, "lo", true, ""},
        {{"--interface"},
         std::nullopt,
         false,
         "quillmere: option '--interface' requires an argument\n" + tryHelp},
        {{"--rates=yes"},
         std::nullopt,
         false,
         "quillmere: option '--rates' doesn't allow an argument\n" + tryHelp},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"quillmere"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto options =
            qm::app::ReadProgramOptions(static_cast<int>(argv.size()), argv.data());
        if (!c.refused.empty()) {
            const auto* answer = std::get_if<qm::cli::Answer>(&options);
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->exit, 2);
            EXPECT_EQ(answer->text, c.refused);
            continue;
        }
        const auto* taken = std::get_if<qm::app::ProgramOptions>(&options);
        // Guards the reads below: the pointer is null when the words were refused.
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->interface, c.interface);
        EXPECT_EQ(taken->rates, c.rates);
    }
}

}  // namespace
