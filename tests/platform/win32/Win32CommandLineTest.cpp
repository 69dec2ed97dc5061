// The command line's words: what the system's own splitter makes of it, with
// a line of no arguments answered without the splitter.
#include <windows.h>
// After windows.h: the splitter to compare with.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextCodec.h"
#include "Win32Platform.h"

namespace {

std::vector<std::string> SystemWords(const wchar_t* line) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(line, &count);
    std::vector<std::string> out;
    for (int i = 0; words != nullptr && i < count; ++i)
        out.push_back(qm::ToUtf8(reinterpret_cast<const char16_t*>(words[i])));
    LocalFree(words);
    return out;
}

TEST(Win32CommandLine, SplitsAsTheSystemAndALineOfNoArgumentsIsTheProgramAlone) {
    struct Case {
        const wchar_t* line;
        bool arguments;
    } cases[] = {
        {L"quillmere.exe", false},
        {L"quillmere.exe   \t", false},
        {L"\"C:\\Program Files\\Quillmere\\quillmere.exe\"", false},
        {L"\"C:\\Program Files\\Quillmere\\quillmere.exe\"  ", false},
        {L"\"C:\\unclosed quote\\quillmere.exe", false},
        {L"quillmere.exe --rates", true},
        {L"\"C:\\Program Files\\q.exe\" --interface \"Wine loopback\"", true},
        {L"\"q.exe\"--rates", true},
        {L"q.exe --interface a\\\"b \"c d\"\"e\"", true},
        {L"q.exe \t --interface \x00c4ther", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qm::ToUtf8(reinterpret_cast<const char16_t*>(c.line)));
        const auto words = qm::win::CommandLineWords(c.line);
        ASSERT_TRUE(words.has_value());
        const auto system = SystemWords(c.line);
        if (c.arguments) {
            EXPECT_GT(system.size(), 1u);
            EXPECT_EQ(*words, system);
        } else {
            // The program's name is no option: the window's reader skips it.
            EXPECT_EQ(system.size(), 1u);
            EXPECT_EQ(*words, std::vector<std::string>{std::string()});
        }
    }
}

}  // namespace
