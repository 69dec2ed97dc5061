/*
 * Fills the fixed text field of the tray icon's record, lays the whole record out as bytes and
 * makes the tip's text. An assignment settles all 64 characters of the field, so Bytes can copy a
 * fixed number of them without looking for an end.
 */
#include "NotifyIconData.h"

#include <algorithm>

#include "IfTableLayout.h"
#include "Texts.h"

namespace qm {

TipField& TipField::operator=(std::u16string_view text) {
    // A text of 70 characters gives n = 64 and leaves nothing to fill. One of 50 leaves 14 places,
    // which the fill overwrites so that nothing of a longer earlier text remains.
    const std::size_t n = std::min(text.size(), kSize);
    std::copy_n(text.begin(), n, m_chars.begin());
    std::fill(m_chars.begin() + static_cast<std::ptrdiff_t>(n), m_chars.end(), u' ');
    return *this;
}

std::array<std::uint8_t, shell::kRecordSize> NotifyIconData::Bytes() const {
    using iftable::WriteU32;
    std::array<std::uint8_t, shell::kRecordSize> bytes{};
    WriteU32(bytes.data() + shell::kCbSizeOffset, cbSize);
    WriteU32(bytes.data() + shell::kHWndOffset, hWnd);
    WriteU32(bytes.data() + shell::kUIdOffset, uID);
    WriteU32(bytes.data() + shell::kUFlagsOffset, uFlags);
    WriteU32(bytes.data() + shell::kUCallbackMessageOffset, uCallbackMessage);
    WriteU32(bytes.data() + shell::kHIconOffset, hIcon);
    const auto& chars = szTip.Chars();
    for (std::size_t i = 0; i < TipField::kSize; ++i)
        bytes[shell::kSzTipOffset + i] =
            chars[i] < 0x100 ? static_cast<std::uint8_t>(chars[i]) : std::uint8_t{'?'};
    return bytes;
}

std::u16string TipText(std::uint32_t bytesReceived, std::uint32_t bytesSent) {
    std::u16string text = u"Bytes received: ";
    text += DecimalText(bytesReceived);
    text += u" Bytes sent: ";
    text += DecimalText(bytesSent);
    text += u'\0';
    return text;
}

}  // namespace qm
