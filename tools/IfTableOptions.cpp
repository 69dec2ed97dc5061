/*
 * Turns the command line into options, or into an answer that ends the tool at once. cli::Read
 * goes through the arguments against kOptions and hands them to a callback, which keeps the file
 * names itself and leaves the rest to TakeWatchOption. Conflicts are checked only after that, when
 * the options are all known, so their order on the command line does not matter.
 */
#include "IfTableOptions.h"

#include <array>
#include <optional>
#include <string>

#include "SystemTable.h"

namespace qm::tool {

namespace {

constexpr char kProgram[] = "quillmere-iftable";

// The first flag marks an option that takes a value, the second one whose value may be left out,
// as in --watch [SECONDS]. A change here needs the same change in Help.
constexpr std::array kOptions = {
    cli::Option{"--image", true},
    cli::Option{"--save", true},
    cli::Option{"--help"},
    cli::Option{"--version"},
    // The watch and the JSON lines (Watch.h).
    cli::Option{"--json"},
    cli::Option{"--watch", true, true},
    cli::Option{"--count", true},
};

std::string Help() {
    // The std::string around the first literal makes each + join strings; two bare character
    // pointers could not be added.
    return std::string(
               "Usage: quillmere-iftable [--image FILE] [--save FILE]\n"
               "       quillmere-iftable [--image FILE] [--save FILE] --json\n"
               "       quillmere-iftable --watch [SECONDS] [--count N] [--json]\n"
               "Prints the interface table as Quillmere reads it: a header line with the 22\n"
               "property names, then one line per interface, tab-separated, in table order.\n"
               "\n"
               "  --image FILE  read a saved table image instead of ") +
           kSystemName +
           "; up-time 0 then\n"
           "                stands for 1970-01-01 00:00:00 UTC, so the output depends only\n"
           "                on the file and the TZ variable\n"
           "  --save FILE   also write the table image that the source gave to FILE\n"
           "  --help        show this text and exit\n"
           "  --version     show the version and exit\n" +
           WatchHelp() +
           "\n"
           "Texts are UTF-8, up to their first NUL; tabs and line breaks in them become\n"
           "blanks, other control characters \\xHH. LastChange is the OLE date (days\n"
           "since 1899-12-30, local time) with 12 significant digits, finer than a\n"
           "millisecond for dates of this era.\n"
           "Exit status: 0 ok, 1 the table or a file could not be read or written,\n"
           "2 bad usage.\n";
}

}  // namespace

std::variant<IfTableOptions, cli::Answer> ReadIfTableOptions(int argc, const char* const* argv) {
    IfTableOptions options;
    if (std::optional<cli::Answer> answer =
            cli::Read(kOptions, argc, argv, kProgram, Help(), [&](const cli::Given& g) {
                if (g.name == "--image" || g.name == "--save") {
                    (g.name == "--image" ? options.imageFile : options.saveFile) = g.value;
                    // An empty string reports no problem, in the same way as the result of
                    // WatchConflict below.
                    return std::string();
                }
                return TakeWatchOption(g.name, g.value, options.watch);
            }))
        return *std::move(answer);
    // Either file option counts as soon as it is given, whatever its value, because the test is on
    // the optional and not on the text.
    if (const std::string problem =
            WatchConflict(options.watch, options.imageFile || options.saveFile);
        !problem.empty())
        return cli::Refuse(kProgram, problem);
    return options;
}

}  // namespace qm::tool
