#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The notification area's request numbers, its mouse messages and the
// published 88-byte record: the window encodes it, the toolkits decode it.
namespace qm::shell {

inline constexpr std::uint32_t kNimAdd = 0;
inline constexpr std::uint32_t kNimModify = 1;
inline constexpr std::uint32_t kNimDelete = 2;

inline constexpr std::uint32_t kNifMessage = 1;
inline constexpr std::uint32_t kNifIcon = 2;
inline constexpr std::uint32_t kNifTip = 4;

inline constexpr std::uint32_t kWmMouseMove = 512;
inline constexpr std::uint32_t kWmLButtonDown = 513;
inline constexpr std::uint32_t kWmLButtonUp = 514;
inline constexpr std::uint32_t kWmLButtonDblClk = 515;
inline constexpr std::uint32_t kWmRButtonDown = 516;
inline constexpr std::uint32_t kWmRButtonUp = 517;
inline constexpr std::uint32_t kWmRButtonDblClk = 518;
inline constexpr std::uint32_t kWmMButtonDown = 519;
inline constexpr std::uint32_t kWmMButtonUp = 520;
inline constexpr std::uint32_t kWmMButtonDblClk = 521;

inline constexpr std::size_t kRecordSize = 88;
inline constexpr std::size_t kCbSizeOffset = 0;
inline constexpr std::size_t kHWndOffset = 4;
inline constexpr std::size_t kUIdOffset = 8;
inline constexpr std::size_t kUFlagsOffset = 12;
inline constexpr std::size_t kUCallbackMessageOffset = 16;
inline constexpr std::size_t kHIconOffset = 20;
inline constexpr std::size_t kSzTipOffset = 24;
inline constexpr std::size_t kSzTipSize = 64;
static_assert(kSzTipOffset + kSzTipSize == kRecordSize);

}  // namespace qm::shell

namespace qm {

// A fixed field of 64 8-bit characters, as the shell reads them: a text
// assigned to it is copied in from the left, a character beyond 8 bits as '?',
// filled up with spaces or cut after 64 characters. The tip is narrowed here
// once; the record carries these bytes through to the tray unchanged.
class TipField {
  public:
    static constexpr std::size_t kSize = shell::kSzTipSize;

    TipField() { m_bytes.fill(0); }
    TipField& operator=(std::u16string_view text);
    // Each byte as the character of that code.
    std::u16string Text() const { return {m_bytes.begin(), m_bytes.end()}; }

  private:
    friend struct NotifyIconData;
    std::array<std::uint8_t, kSize> m_bytes;
};

// The window's one record of its icon in the notification area.
struct NotifyIconData {
    std::uint32_t cbSize = 0;
    std::uint32_t hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    std::uint32_t hIcon = 0;
    TipField szTip;

    // The six fields little-endian, then the tip's 64 bytes.
    std::array<std::uint8_t, shell::kRecordSize> Encode() const;
    // The record as the notification area reads it back.
    static NotifyIconData Decode(const std::uint8_t* record);

    // The tip's 64 bytes as the record holds them: the text, its NUL and the
    // spaces behind it.
    std::array<std::uint8_t, shell::kSzTipSize> TipBytes() const;
    // The tip's bytes up to the first zero byte, as the shell shows them.
    std::string Tip() const;
};

}  // namespace qm
