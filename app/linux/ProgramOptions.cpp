/*
 * Turns quillmere's argv into either the window's options or an answer to print before ending.
 * ReadProgramOptions gives the option table, the help text and a callback to cli::Read, which
 * parses the line and calls back for the options it does not answer itself. The callback fills a
 * local ProgramOptions, returned only when no answer came back.
 */
#include "ProgramOptions.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qm::app {

namespace {

constexpr char kProgram[] = "quillmere";

// Qt reads the toolkit's options itself (QApplication takes -platform, the X11
// platform -display); Qt also accepts them with two dashes.
constexpr std::array kOptions = {
    cli::Option{"--help"},
    cli::Option{"--version"},
    cli::Option{"-platform", true},
    cli::Option{"--platform", true},
    cli::Option{"-display", true},
    cli::Option{"--display", true},
    // What this run shows beyond the design.
    cli::Option{"--interface", true},
    cli::Option{"--rates"},
};

std::string Help() {
    return std::string(
               "Usage: quillmere [-platform NAME] [-display DISPLAY]\n"
               "                 [--interface NAME] [--rates]\n"
               "Shows the network interfaces of this network namespace in one window, with a\n"
               "tray icon whose tip carries the byte totals.\n"
               "\n"
               "  -platform NAME    the Qt platform to show the window on: xcb (X11), wayland,\n"
               "                    offscreen, ...; the same as QT_QPA_PLATFORM\n"
               "  -display DISPLAY  the X display to open instead of DISPLAY's (on X11)\n") +
           cli::kWindowOptionsHelp +
           "\n"
           "Exit status: 0 the window was closed, 1 no display to show it on,\n"
           "2 bad usage.\n";
}

}  // namespace

std::variant<ProgramOptions, cli::Answer> ReadProgramOptions(int argc, const char* const* argv) {
    ProgramOptions options;
    if (std::optional<cli::Answer> answer =
            cli::Read(kOptions, argc, argv, kProgram, Help(), [&](const cli::Given& g) {
                // A repeated --interface overwrites the earlier one, so the last wins. The
                // toolkit's options match neither test and leave no trace here: the table lists
                // them so that they are not refused, and argv stays unchanged for Qt.
                if (g.name == "--interface") options.interface = g.value;
                if (g.name == "--rates") options.rates = true;
                return std::string();
            }))
        return *std::move(answer);
    return options;
}

}  // namespace qm::app
