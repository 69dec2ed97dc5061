#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <clocale>

#include "SystemTable.h"
#include "TextCodec.h"
#include "Win32Platform.h"

namespace qm::tool {

const char kSystemName[] = "GetIfTable";

SystemTable OpenSystemTable() {
    auto system = win::MakeIfTableSource();
    return {system, [system] { return system->LastError(); }};
}

std::shared_ptr<IAnsiDecoder> SystemDecoder() {
    return win::MakeAnsiDecoder();
}

void PrepareOutput() {
    std::setlocale(LC_ALL, "");
    // The same bytes as on Linux: no "\r" added before each "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool WriteText(std::FILE* out, std::string_view utf8) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
    // A console shows characters, whatever its code page.
    std::fflush(out);
    if (utf8.empty()) return true;
    const std::u16string wide = ToU16(utf8);
    DWORD written = 0;
    if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
        return written == wide.size();
    // A console that takes no characters: bytes in its own code page, where
    // a character it lacks shows as its default one.
    if (written != 0) return false;
    const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
    const int length = static_cast<int>(wide.size());
    const UINT page = GetConsoleOutputCP();
    const int size = WideCharToMultiByte(page, 0, units, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(page, 0, units, length, bytes.data(), size, nullptr, nullptr);
    DWORD done = 0;
    return WriteFile(handle, bytes.data(), static_cast<DWORD>(size), &done, nullptr) &&
           done == static_cast<DWORD>(size);
}

}  // namespace qm::tool
