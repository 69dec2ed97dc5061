/*
 * Names the request numbers, flag bits and byte offsets of a notification record with 32-bit
 * handles: six four-byte fields in bytes 0 to 23, then the tip. DecodeRecord turns such raw bytes
 * into a NotifyRequest.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The notification area's request numbers and the published 88-byte record.
namespace qm::shell {

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;

// Bits to combine in uFlags, each marking one field as given: 7 marks message, icon and tip
// together.
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// Three numbers for each button, in the order down, up, double click.
inline constexpr std::uint32_t WM_MOUSEMOVE = 512;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 513;
inline constexpr std::uint32_t WM_LBUTTONUP = 514;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 515;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 516;
inline constexpr std::uint32_t WM_RBUTTONUP = 517;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 518;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 519;
inline constexpr std::uint32_t WM_MBUTTONUP = 520;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 521;

inline constexpr std::size_t kRecordSize = 88;
inline constexpr std::size_t kCbSizeOffset = 0;
inline constexpr std::size_t kHWndOffset = 4;
inline constexpr std::size_t kUIdOffset = 8;
inline constexpr std::size_t kUFlagsOffset = 12;
inline constexpr std::size_t kUCallbackMessageOffset = 16;
inline constexpr std::size_t kHIconOffset = 20;
inline constexpr std::size_t kSzTipOffset = 24;
inline constexpr std::size_t kSzTipSize = 64;
// 24 + 64 = 88: the tip closes the record, and a changed offset or size stops the build.
static_assert(kSzTipOffset + kSzTipSize == kRecordSize);

// The record as the notification area reads it back.
struct NotifyRequest {
    std::uint32_t cbSize = 0;
    std::uint32_t hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    std::uint32_t hIcon = 0;
    std::string tip;  // the tip bytes up to the first zero byte
};

// The pointer carries no length, so record must point at kRecordSize readable bytes.
NotifyRequest DecodeRecord(const std::uint8_t* record);

}  // namespace qm::shell
