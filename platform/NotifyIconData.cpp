/*
 * Converts the icon record to its 88-byte form and back through explicit offsets, independent of
 * how the compiler lays out the struct. Encode and Decode use the same offsets and must change
 * together.
 */
#include "NotifyIconData.h"

#include <algorithm>

#include "LittleEndian.h"
#include "TextCodec.h"

namespace qm {

namespace {

// U+00E9 stays 0xE9, U+20AC becomes '?', and a surrogate pair becomes two.
std::uint8_t TipByte(char16_t c) {
    return c < 0x100 ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'};
}

}  // namespace

// All 64 bytes are rewritten, so nothing of a longer earlier tip remains: 10 characters leave 54
// spaces, 70 lose their last 6. No NUL is added; one must come within the text.
TipField& TipField::operator=(std::u16string_view text) {
    const std::size_t n = std::min(text.size(), kSize);
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), m_bytes.begin(),
                   TipByte);
    std::fill(m_bytes.begin() + static_cast<std::ptrdiff_t>(n), m_bytes.end(), std::uint8_t{' '});
    return *this;
}

std::array<std::uint8_t, shell::kRecordSize> NotifyIconData::Encode() const {
    using namespace shell;
    std::array<std::uint8_t, kRecordSize> bytes{};
    WriteU32(bytes.data() + kCbSizeOffset, cbSize);
    WriteU32(bytes.data() + kHWndOffset, hWnd);
    WriteU32(bytes.data() + kUIdOffset, uID);
    WriteU32(bytes.data() + kUFlagsOffset, uFlags);
    WriteU32(bytes.data() + kUCallbackMessageOffset, uCallbackMessage);
    WriteU32(bytes.data() + kHIconOffset, hIcon);
    std::copy(szTip.m_bytes.begin(), szTip.m_bytes.end(), bytes.begin() + kSzTipOffset);
    return bytes;
}

// The caller must provide 88 readable bytes, as no length comes with the pointer.
NotifyIconData NotifyIconData::Decode(const std::uint8_t* record) {
    using namespace shell;
    NotifyIconData r;
    r.cbSize = ReadU32(record + kCbSizeOffset);
    r.hWnd = ReadU32(record + kHWndOffset);
    r.uID = ReadU32(record + kUIdOffset);
    r.uFlags = ReadU32(record + kUFlagsOffset);
    r.uCallbackMessage = ReadU32(record + kUCallbackMessageOffset);
    r.hIcon = ReadU32(record + kHIconOffset);
    std::copy_n(record + kSzTipOffset, kSzTipSize, r.szTip.m_bytes.begin());
    return r;
}

std::array<std::uint8_t, shell::kSzTipSize> NotifyIconData::TipBytes() const {
    return szTip.m_bytes;
}

std::string NotifyIconData::Tip() const {
    const auto& bytes = szTip.m_bytes;
    // The explicit size bounds the search, so a tip without a NUL yields all 64 bytes.
    return std::string(UpToFirstNul({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
}

}  // namespace qm
