#pragma once

#include <variant>

#include "CommandLine.h"

// quillmere's command line: its own options and the toolkit's that it lets
// through to Qt.
namespace qm::app {

// What the command line asks of the window. None of the options so far
// changes it: with or without them the window starts as designed.
struct ProgramOptions {};

// The options, or what to print and the exit status when the program is to
// end at once (--help, --version, bad usage).
std::variant<ProgramOptions, cli::Answer> ReadProgramOptions(int argc, const char* const* argv);

}  // namespace qm::app
