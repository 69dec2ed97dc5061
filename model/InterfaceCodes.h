#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The codes the table's rows carry for an interface's type and its two states,
// with the word the window shows for each. Sources write the codes, the
// window looks the words up.
namespace qm::ifcode {

// IANA ifType.
inline constexpr std::uint32_t kTypeOther = 1;
inline constexpr std::uint32_t kTypeEthernet = 6;
inline constexpr std::uint32_t kTypeTokenRing = 9;
inline constexpr std::uint32_t kTypeFddi = 15;
inline constexpr std::uint32_t kTypePpp = 23;
inline constexpr std::uint32_t kTypeLoopback = 24;
inline constexpr std::uint32_t kTypeSlip = 28;
inline constexpr std::uint32_t kTypeIeee80211 = 71;
inline constexpr std::uint32_t kTypeTunnel = 131;

inline constexpr std::uint32_t kAdminUp = 1;
inline constexpr std::uint32_t kAdminDown = 2;
inline constexpr std::uint32_t kAdminTesting = 3;

inline constexpr std::uint32_t kOperNonOperational = 0;
inline constexpr std::uint32_t kOperUnreachable = 1;
inline constexpr std::uint32_t kOperDisconnected = 2;
inline constexpr std::uint32_t kOperConnecting = 3;
inline constexpr std::uint32_t kOperConnected = 4;
inline constexpr std::uint32_t kOperOperational = 5;

struct Word {
    std::uint32_t code;
    std::u16string_view word;
};

// The seven words first, then the names of the kinds the Linux table source
// reports beyond them.
inline constexpr std::array<Word, 9> kTypeWords{{
    {kTypeOther, u"Other"},
    {kTypeEthernet, u"Ethernet"},
    {kTypeTokenRing, u"TokenRing"},
    {kTypeFddi, u"FDDI"},
    {kTypePpp, u"PPP"},
    {kTypeLoopback, u"Loopback"},
    {kTypeSlip, u"SLIP"},
    {kTypeIeee80211, u"ieee80211"},
    {kTypeTunnel, u"tunnel"},
}};

inline constexpr std::array<Word, 3> kAdminWords{{
    {kAdminUp, u"Up"},
    {kAdminDown, u"Down"},
    {kAdminTesting, u"Testing"},
}};

inline constexpr std::array<Word, 6> kOperWords{{
    {kOperNonOperational, u"Non operational"},
    {kOperUnreachable, u"Unreachable"},
    {kOperDisconnected, u"Disconnected"},
    {kOperConnecting, u"Connecting"},
    {kOperConnected, u"Connected"},
    {kOperOperational, u"Operational"},
}};

}  // namespace qm::ifcode
