#include <windows.h>

#include <algorithm>
#include <cstring>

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

unsigned long Win32IfTableSource::Read(std::uint32_t bOrder) {
    // A table that grows between the system's answer and the next call asks
    // for more again; a few rounds settle any real system.
    unsigned long result = 0;
    for (int round = 0; round < 4; ++round) {
        unsigned long size = static_cast<unsigned long>(m_reading.size());
        result = m_getIfTable(m_reading.empty() ? nullptr : m_reading.data(), &size,
                              bOrder != 0 ? TRUE : FALSE);
        m_readingSize = size;
        if (result != iftable::kErrorInsufficientBuffer || size <= m_reading.size()) break;
        m_reading.resize(size);
    }
    // A fill leaves the size as it was given: the table's own is that of
    // its rows, the size a query of the same table answers.
    if (result == iftable::kNoError && m_reading.size() >= iftable::kRowsOffset)
        m_readingSize = static_cast<unsigned long>(std::min<std::size_t>(
            m_reading.size(), iftable::ImageSize(iftable::ReadU32(m_reading.data()))));
    return result;
}

std::uint32_t Win32IfTableSource::GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                                             std::uint32_t bOrder) {
    if (!Bind()) return iftable::kErrorNotSupported;
    if (pIfTable == nullptr) {
        m_sized = false;
        const unsigned long result = Read(bOrder);
        *pdwSize = static_cast<std::uint32_t>(m_readingSize);
        if (result != iftable::kNoError || m_reading.size() < iftable::kRowsOffset)
            return static_cast<std::uint32_t>(result);
        m_sized = true;
        m_readingOrder = bOrder;
        return iftable::kErrorInsufficientBuffer;
    }
    if (m_sized && m_readingOrder == bOrder) {
        const std::uint32_t need = static_cast<std::uint32_t>(m_readingSize);
        if (*pdwSize < need) {
            *pdwSize = need;
            return iftable::kErrorInsufficientBuffer;
        }
        m_sized = false;
        std::memcpy(pIfTable, m_reading.data(), need);
        *pdwSize = need;
        return iftable::kNoError;
    }
    m_sized = false;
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
