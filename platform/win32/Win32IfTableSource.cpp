#include <windows.h>

#include "BootTime.h"
#include "IfTableLayout.h"
#include "TextCodec.h"
#include "Win32Platform.h"

namespace qm::win {

namespace {

std::string Utf8Of(const std::wstring& text) {
    return ToUtf8({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

}  // namespace

Win32IfTableSource::~Win32IfTableSource() {
    if (m_module != nullptr) FreeLibrary(static_cast<HMODULE>(m_module));
}

bool Win32IfTableSource::Bind() {
    if (m_bound) return m_getIfTable != nullptr;
    m_bound = true;
    HMODULE module = LoadLibraryW(m_library.c_str());
    if (module == nullptr) {
        m_lastError = "cannot load " + Utf8Of(m_library);
        return false;
    }
    m_module = module;
    m_getIfTable =
        reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, m_entry.c_str())));
    if (m_getIfTable == nullptr) {
        m_lastError = "no " + m_entry + " in " + Utf8Of(m_library);
        return false;
    }
    return true;
}

std::uint32_t Win32IfTableSource::GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                                             std::uint32_t bOrder) {
    if (!Bind()) return iftable::kErrorNotSupported;
    // ULONG is 32 bits on 64-bit Windows too; the image itself has no pointers,
    // so its layout is the same in both widths.
    unsigned long size = *pdwSize;
    const unsigned long result = m_getIfTable(pIfTable, &size, bOrder != 0 ? TRUE : FALSE);
    *pdwSize = static_cast<std::uint32_t>(size);
    return static_cast<std::uint32_t>(result);
}

double Win32IfTableSource::BootTime() const {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks = GetTickCount64();
    const double boot =
        UnixSecondsFromFileTime(static_cast<std::uint64_t>(now.dwHighDateTime) << 32 |
                                now.dwLowDateTime) -
        static_cast<double>(ticks) / 1000.0;
    // A clock set by the user or by time synchronisation moves it; the two
    // clocks' uneven steps do not.
    if (!m_bootKnown || BootTimeMoved(m_bootTime, boot)) {
        m_bootTime = boot;
        m_bootKnown = true;
    }
    return m_bootTime;
}

double UnixSecondsFromFileTime(std::uint64_t fileTime) {
    // 100 ns intervals between 1601-01-01 and 1970-01-01.
    constexpr std::int64_t kUnixEpoch = 116444736000000000LL;
    return static_cast<double>(static_cast<std::int64_t>(fileTime) - kUnixEpoch) / 1e7;
}

std::shared_ptr<Win32IfTableSource> MakeIfTableSource() {
    return std::make_shared<Win32IfTableSource>();
}

}  // namespace qm::win
