/*
 * Supplies the tool with the Windows interface table, a stop flag for waits, and output that suits
 * both consoles and files. Console and signal handlers set the flag that WaitUntil polls, so
 * CatchStop has to run before a wait that they should end. WriteText finds out on each call
 * whether its stream is a console.
 */
#include <windows.h>
#include <winsock2.h>
#include <ws2ipdef.h>

#include <fcntl.h>
#include <io.h>
#include <iphlpapi.h>

#include <algorithm>
#include <clocale>
#include <csignal>

#include "SystemTable.h"
#include "TextCodec.h"
#include "Win32Platform.h"

namespace qm::tool {

const char kSystemName[] = "GetIfTable";

namespace {

// GetIfTable2 and FreeMibTable, looked up once: the table with 64-bit counters.
std::vector<ByteCounters> ReadTable2() {
    using Get = DWORD(WINAPI*)(PMIB_IF_TABLE2*);
    using Free = VOID(WINAPI*)(PVOID);
    // The module is not freed again, so the function pointers kept below stay valid for later
    // calls.
    static HMODULE module = LoadLibraryW(L"iphlpapi.dll");
    auto entry = [](const char* name) {
        return module ? reinterpret_cast<void (*)()>(GetProcAddress(module, name)) : nullptr;
    };
    static const auto get = reinterpret_cast<Get>(entry("GetIfTable2"));
    static const auto free = reinterpret_cast<Free>(entry("FreeMibTable"));
    std::vector<ByteCounters> out;
    PMIB_IF_TABLE2 table = nullptr;
    // A missing entry point or a failed call gives an empty list, which callers take as no 64-bit
    // counters.
    if (!get || !free || get(&table) != NO_ERROR || !table) return out;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        out.push_back(
            {static_cast<std::uint32_t>(row.InterfaceIndex), row.InOctets, row.OutOctets});
    }
    // GetIfTable2 allocated the table, and FreeMibTable must release it, after the rows have been
    // copied out.
    free(table);
    return out;
}

}  // namespace

SystemTable OpenSystemTable() {
    auto system = win::MakeIfTableSource();
    return {system, [system] { return system->LastError(); }, ReadTable2};
}

std::shared_ptr<IAnsiDecoder> SystemDecoder() {
    return win::MakeAnsiDecoder();
}

namespace {

volatile LONG g_stop = 0;

// Windows runs this on a thread of its own, hence the interlocked write. TRUE marks the event as
// handled, so for Ctrl+C and Ctrl+Break the default handler does not end the process.
BOOL WINAPI OnConsoleStop(DWORD) {
    InterlockedExchange(&g_stop, 1);
    return TRUE;
}

void OnStop(int) {
    InterlockedExchange(&g_stop, 1);
}

}  // namespace

void CatchStop() {
    SetConsoleCtrlHandler(OnConsoleStop, TRUE);
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);
}

bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    // Exchanging 0 for 0 changes nothing; it is an atomic read of the flag.
    while (InterlockedCompareExchange(&g_stop, 0, 0) == 0) {
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero()) return true;
        const auto step = std::min<steady_clock::duration>(left, milliseconds(50));
        // The cast drops fractions: with 0.4 ms left it gives 0, and Sleep(0) would make the loop
        // spin. The added millisecond prevents that, at the cost of waking slightly late.
        Sleep(static_cast<DWORD>(duration_cast<milliseconds>(step).count()) + 1);
    }
    return false;
}

void PrepareOutput() {
    std::setlocale(LC_ALL, "");
    // The same bytes as on Linux: no "\r" added before each "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool WriteText(std::FILE* out, std::string_view utf8) {
    // GetConsoleMode succeeds for console handles alone, so a file or pipe takes the fwrite path
    // with its bytes unchanged.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
    // A console shows characters, whatever its code page.
    std::fflush(out);
    // What follows bypasses the stdio buffer; without the flush above, text written earlier
    // through stdio could appear after this one.
    if (utf8.empty()) return true;
    const std::u16string wide = ToU16(utf8);
    DWORD written = 0;
    if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
        return written == wide.size();
    // A console that takes no characters: bytes in its own code page, where
    // a character it lacks shows as its default one.
    if (written != 0) return false;
    // Reached when WriteConsoleW failed with nothing written, so no part of the text shows twice.
    // wchar_t has 16 bits on Windows, so the units are the same.
    const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
    const int length = static_cast<int>(wide.size());
    const UINT page = GetConsoleOutputCP();
    // With no buffer the call returns the number of bytes needed; the second call fills them in.
    const int size = WideCharToMultiByte(page, 0, units, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(page, 0, units, length, bytes.data(), size, nullptr, nullptr);
    DWORD done = 0;
    return WriteFile(handle, bytes.data(), static_cast<DWORD>(size), &done, nullptr) &&
           done == static_cast<DWORD>(size);
}

}  // namespace qm::tool
