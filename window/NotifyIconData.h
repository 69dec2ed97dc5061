#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Shell.h"

// The window's one record of its icon in the notification area, and the
// 88 bytes the shell receives of it.
namespace qm {

// A fixed field of 64 characters: a text assigned to it is copied in from the
// left, filled up with spaces or cut after 64 characters.
class TipField {
  public:
    static constexpr std::size_t kSize = shell::kSzTipSize;

    TipField() { m_chars.fill(u'\0'); }
    TipField& operator=(std::u16string_view text);
    const std::array<char16_t, kSize>& Chars() const { return m_chars; }
    std::u16string Text() const { return {m_chars.data(), kSize}; }

  private:
    std::array<char16_t, kSize> m_chars;
};

struct NotifyIconData {
    std::uint32_t cbSize = 0;
    std::uint32_t hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    std::uint32_t hIcon = 0;
    TipField szTip;

    // The six fields as they are, then the tip one byte per character
    // (a character beyond 8 bits becomes '?').
    std::array<std::uint8_t, shell::kRecordSize> Bytes() const;
};

// "Bytes received: " N " Bytes sent: " M and one NUL.
std::u16string TipText(std::uint32_t bytesReceived, std::uint32_t bytesSent);

}  // namespace qm
