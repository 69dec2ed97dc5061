#pragma once

#include <optional>
#include <string>
#include <variant>

#include "CommandLine.h"

// quillmere's command line: its own options and the toolkit's that it lets
// through to Qt.
namespace qm::app {

// What the command line asks of the window, for this run only; without these
// options the window starts as designed (or as the user's settings say).
struct ProgramOptions {
    // --interface: the interface to start on, by name or description (UTF-8).
    std::optional<std::string> interface;
    // --rates: the rate rows, whatever the setting says.
    bool rates = false;
};

// The options, or what to print and the exit status when the program is to
// end at once (--help, --version, bad usage).
std::variant<ProgramOptions, cli::Answer> ReadProgramOptions(int argc, const char* const* argv);

}  // namespace qm::app
