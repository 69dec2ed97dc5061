#pragma once

#include <optional>
#include <string>
#include <variant>

#include "CommandLine.h"
#include "Watch.h"

// quillmere-iftable's command line.
namespace qm::tool {

struct IfTableOptions {
    std::optional<std::string> imageFile;  // --image: read this instead of the system's table
    std::optional<std::string> saveFile;   // --save: also write the image read here
    WatchOptions watch;                    // --watch, --count, --json
};

// The options, or what to print and the exit status when the tool is to end
// at once (--help, --version, bad usage).
std::variant<IfTableOptions, cli::Answer> ReadIfTableOptions(int argc, const char* const* argv);

}  // namespace qm::tool
