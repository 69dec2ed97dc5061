#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The command line in the GNU form, the same for every program of the
// project: a table of options in, the options given or the one problem out.
namespace qm::cli {

struct Option {
    std::string_view name;  // as typed: "--image", or the toolkit's "-platform"
    bool takesValue = false;
    // The value may be left out: then only "=value", or a next argument that
    // is no option (no program here takes operands), is the option's.
    bool valueOptional = false;
};

struct Given {
    std::string_view name;  // the table's name
    std::string value;
};

struct Parsed {
    // The options up to the first problem, in command-line order.
    std::vector<Given> given;
    // Empty when the whole line is good, else what is wrong with it, for
    // example "unrecognized option '--bogus'".
    std::string problem;
};

// Reads argv[1..argc): long options take their value as the next argument or
// after "=", "--" ends the options; an argument that is no option is a
// problem, since no program here takes operands.
Parsed Parse(std::span<const Option> options, int argc, const char* const* argv);

// What a program prints when it ends at once, instead of doing its work.
struct Answer {
    int exit = 0;
    std::string text;  // to standard output when exit is 0, else to standard error
};

Answer Help(std::string text);
// "quillmere (Quillmere) 0.1.0", the copyright and the licence.
Answer Version(std::string_view program);
// "program: problem" and "Try 'program --help' for more information.", exit 2.
Answer Refuse(std::string_view program, std::string_view problem);

// Reads the line as Parse does and answers it when it asks for --help or
// --version or is wrong; otherwise hands each other option given, in order, to
// take, which returns what is wrong with it or "" (a problem ends the reading).
std::optional<Answer> Read(std::span<const Option> options, int argc, const char* const* argv,
                           std::string_view program, std::string_view help,
                           const std::function<std::string(const Given&)>& take);

// The help's lines for the options both window programs take, in a first
// column 19 wide.
extern const char kWindowOptionsHelp[];

}  // namespace qm::cli
