// Windows gives the command line in UTF-16; a narrow main would have it in the
// ANSI code page, which has no "ж" where the user has one ("t ж.bin" arrived
// as "t ?.bin"). The tool takes UTF-8, which holds every character.
#include <string>
#include <vector>

#include "SystemTable.h"
#include "TextCodec.h"
#include "ToolMain.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::u16string wide(reinterpret_cast<const char16_t*>(argv[i]));
        std::string utf8 = qm::ToUtf8(wide);
        // A lone surrogate (possible in a Windows file name) has no UTF-8: the
        // tool would read or write another file than the one named.
        if (qm::ToU16(utf8) != wide) {
            qm::tool::PrepareOutput();
            qm::tool::WriteText(stderr,
                                "quillmere-iftable: argument " + std::to_string(i) +
                                    " is not valid UTF-16: " + utf8 +
                                    "\nTry 'quillmere-iftable --help' for more information.\n");
            return 2;
        }
        args.push_back(std::move(utf8));
    }
    return qm::tool::Main(args);
}
