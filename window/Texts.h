#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts the window shows for the values of a record and for the totals.
// Pure functions: no state, no toolkit.
namespace qm {

inline constexpr std::u16string_view kNinePlaces = u"### ### ###";
inline constexpr std::u16string_view kTwelvePlaces = u"### ### ### ###";

// Decimal digits, no leading zeros, no grouping; 0 gives "0".
std::u16string DecimalText(std::uint32_t value);

// The value laid into the digit places ('#') of pattern from the right; every
// other character of the pattern is written; surplus digits go in front of the
// leftmost place; blanks at both ends are removed. 0 has no digits.
std::u16string GroupedNumberText(std::uint32_t value, std::u16string_view pattern);

// Word of a code, or for a code outside the table its name where one is
// known, else its decimal code.
std::u16string InterfaceTypeText(std::uint32_t code);
std::u16string AdminStatusText(std::uint32_t code);
std::u16string OperationalStatusText(std::uint32_t code);

// The window's title, and the same while the interface table cannot be read:
// the note in front, where a title cut short for room still shows it.
inline constexpr std::u16string_view kFormCaption = u"Network Interfaces Information";
inline constexpr std::u16string_view kReadsFailingCaption =
    u"Cannot read interfaces - Network Interfaces Information";

// "Bytes received: " N " Bytes sent: " M and one NUL: the tray icon's tip.
std::u16string TipText(std::uint32_t bytesReceived, std::uint32_t bytesSent);

}  // namespace qm
