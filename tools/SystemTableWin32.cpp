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
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
}

}  // namespace qm::tool
