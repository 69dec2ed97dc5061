#include <windows.h>

#include "TextCodec.h"
#include "Win32Platform.h"

namespace qm::win {

namespace {

bool Blank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Whether anything follows the program's name, which CommandLineToArgvW
// takes up to its closing quote, or else up to the first space or tab.
bool HasArguments(const wchar_t* line) {
    if (line == nullptr) return false;
    const wchar_t* p = line;
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p != L'\0' && !Blank(*p)) ++p;
    }
    while (Blank(*p)) ++p;
    return *p != L'\0';
}

}  // namespace

std::optional<std::vector<std::string>> CommandLineWords(const wchar_t* line) {
    // Most starts carry no arguments: shell32, which splits them (and brings
    // its own libraries along), is loaded only for a line that has some.
    if (!HasArguments(line)) return std::vector<std::string>{std::string()};
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr) return std::nullopt;
    using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
    const auto split = reinterpret_cast<Split>(
        reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW")));
    if (split == nullptr) return std::nullopt;
    int count = 0;
    wchar_t** words = split(line, &count);
    if (words == nullptr) return std::nullopt;
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(ToUtf8(reinterpret_cast<const char16_t*>(words[i])));
    LocalFree(words);
    return args;
}

}  // namespace qm::win
