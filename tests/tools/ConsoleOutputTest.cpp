/*
 * Checks WriteText against the two kinds of output it can meet. On a console the characters
 * themselves must show, read back from the screen cells; in a file the bytes must arrive
 * unaltered.
 */
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SystemTable.h"

namespace {

// What the console's first line shows, up to its last non-blank character.
std::wstring ConsoleLine(HANDLE console) {
    // Zeroed, and cut to the count read, so a failed read gives an empty line.
    wchar_t cells[80] = {};
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, cells, 80, COORD{0, 0}, &read);
    std::wstring line(cells, read);
    // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0: an empty text.
    return line.substr(0, line.find_last_not_of(L' ') + 1);
}

TEST(ConsoleOutput, AConsoleShowsTheCharactersOfTheUtf8Text) {
    // A process has at most one console, so AllocConsole fails until an inherited one is let go.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    // Read and write, as a console's standard output handle is.
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    HANDLE output = nullptr;
    // The stream takes over the duplicate and fclose closes it; screen stays open for reading the
    // cells.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), screen, GetCurrentProcess(), &output, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    std::FILE* console = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(output), 0), "w");
    ASSERT_NE(console, nullptr);
    // A code page that has none of these characters.
    SetConsoleOutputCP(437);

    EXPECT_TRUE(qm::tool::WriteText(console, "caf\xC3\xA9 \xE2\x82\xAC \xCE\xBC 1"));
    EXPECT_EQ(ConsoleLine(screen), L"caf\u00E9 \u20AC \u03BC 1");
    std::fclose(console);
    CloseHandle(screen);
    FreeConsole();
}

TEST(ConsoleOutput, AFileGetsTheBytesAsTheyAre) {
    // The process id keeps parallel runs apart.
    const std::string path = "qm-console-output-" + std::to_string(GetCurrentProcessId());
    // Binary mode, or the C runtime would turn the line feed into CR LF.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(qm::tool::WriteText(file, "caf\xC3\xA9\n"));
    std::fclose(file);
    file = std::fopen(path.c_str(), "rb");
    char bytes[16] = {};
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    std::remove(path.c_str());
    EXPECT_EQ(std::string(bytes, n), "caf\xC3\xA9\n");
}

}  // namespace
