/*
 * Turns argv into recognised options or one problem, and that into an optional answer to print.
 * Read has Parse go over the line first, then walks the options found, in order: --help or
 * --version answers at once, others go to the caller's take, and Parse's problem is reported only
 * after that walk. So --help before a bad option still prints the help, while --help after it is
 * not reached. An empty optional tells the caller to carry on.
 */
#include "CommandLine.h"

#include <algorithm>

namespace qm::cli {

namespace {

const Option* Find(std::span<const Option> options, std::string_view name) {
    const auto it = std::find_if(options.begin(), options.end(),
                                 [name](const Option& o) { return o.name == name; });
    // Points into the caller's table, so the result lives no longer than that table.
    return it == options.end() ? nullptr : &*it;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "'" + std::string.
std::string Quoted(std::string_view s) {
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted.append(1, '\'').append(s).append(1, '\'');
    return quoted;
}

}  // namespace

Parsed Parse(std::span<const Option> options, int argc, const char* const* argv) {
    Parsed parsed;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An empty argument and a lone "-" are under two characters and count as operands; after
        // "--" even "--help" does.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.problem = "extra operand " + Quoted(arg);
            return parsed;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the double-dash form carries "=value"; the toolkit's single-dash
        // options take theirs as the next argument.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        // For "--interface=eth0" equals is 11 and the name "--interface"; with npos substr keeps
        // the whole argument.
        const std::string_view name = arg.substr(0, equals);
        const Option* option = Find(options, name);
        if (option == nullptr) {
            parsed.problem = "unrecognized option " + Quoted(arg);
            return parsed;
        }
        Given given{option->name, {}};
        if (equals != std::string_view::npos) {
            if (!option->takesValue) {
                parsed.problem = "option " + Quoted(name) + " doesn't allow an argument";
                return parsed;
            }
            // Only the first "=" splits, so a later one stays in the value, and "--interface="
            // gives an empty value, not a missing one.
            given.value = arg.substr(equals + 1);
        } else if (option->takesValue && option->valueOptional) {
            // An empty next argument is taken too, since its first character is the terminator and
            // not '-'.
            if (i + 1 < argc && argv[i + 1][0] != '-') given.value = argv[++i];
        } else if (option->takesValue) {
            if (i + 1 >= argc) {
                parsed.problem = "option " + Quoted(name) + " requires an argument";
                return parsed;
            }
            // A required value is taken whatever it looks like: "--interface --rates" makes
            // "--rates" the value, and the increment keeps it from being read as an option.
            given.value = argv[++i];
        }
        parsed.given.push_back(std::move(given));
    }
    return parsed;
}

Answer Help(std::string text) {
    return {0, std::move(text)};
}

Answer Version(std::string_view program) {
    return {0, std::string(program) + " (Quillmere) " QM_VERSION
                                      "\n"
                                      "Copyright (C) 2026 The Quillmere developers\n"
                                      "Released under the MIT licence.\n"
                                      "There is NO WARRANTY, to the extent permitted by law.\n"};
}

Answer Refuse(std::string_view program, std::string_view problem) {
    const std::string name(program);
    return {2, name + ": " + std::string(problem) + "\nTry '" + name +
                   " --help' for more information.\n"};
}

std::optional<Answer> Read(std::span<const Option> options, int argc, const char* const* argv,
                           std::string_view program, std::string_view help,
                           const std::function<std::string(const Given&)>& take) {
    const Parsed parsed = Parse(options, argc, argv);
    for (const Given& g : parsed.given) {
        if (g.name == "--help") return Help(std::string(help));
        if (g.name == "--version") return Version(program);
        if (const std::string problem = take(g); !problem.empty()) return Refuse(program, problem);
    }
    if (!parsed.problem.empty()) return Refuse(program, parsed.problem);
    return std::nullopt;
}

const char kWindowOptionsHelp[] =
    "  --interface NAME  start on the interface of this name (or description), this\n"
    "                    run only, whatever the settings remember\n"
    "  --rates           show the rate rows this run, without changing the setting\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n";

}  // namespace qm::cli
