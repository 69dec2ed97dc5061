#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "IfTableRow.h"

struct nlmsghdr;

// What one rtnetlink link message says, and how it becomes a table row.
// Internal to the Linux source; the tests feed it hand-made messages.
namespace qm::lnx::detail {

struct Counters {
    std::uint64_t rxBytes = 0, rxPackets = 0, multicast = 0, rxDropped = 0, rxErrors = 0,
                  rxNohandler = 0;
    std::uint64_t txBytes = 0, txPackets = 0, txDropped = 0, txErrors = 0;
};

struct LinkInfo {
    std::uint32_t index = 0;
    std::uint16_t arphrd = 0;
    std::uint32_t flags = 0;  // IFF_*
    std::string name;
    bool hasName = false;
    bool hasMtu = false;
    std::uint32_t mtu = 0;
    std::array<std::uint8_t, 32> address{};
    std::size_t addressLen = 0;
    std::uint8_t operstate = 0;  // IF_OPER_UNKNOWN when the kernel does not say
    std::string kind;            // IFLA_INFO_KIND
    bool wirelessEvent = false;  // a wireless-extensions event, not a link description
    bool hasCounters = false;
    Counters counters;
};

// Whether the n bytes received at buf are messages each at least a header
// long and lying wholly inside them (bytes too few for a header may follow).
// libmnl takes a length of 2 GiB or more for a negative one, and would walk
// out of the buffer: a datagram that fails this is dropped unread.
bool WholeMessages(const std::uint8_t* buf, std::size_t n);

// False when the message cannot be a link message (too short). Attributes that
// fail validation are left out as if absent.
bool ParseLink(const nlmsghdr* nlh, LinkInfo& out);

// An RTM_NEWSTATS message: its interface index and its 64-bit counters.
// False when it is too short or carries no usable IFLA_STATS_LINK_64.
bool ParseStats(const nlmsghdr* nlh, std::uint32_t& index, Counters& out);

// IANA ifType of a link.
std::uint32_t IfType(const LinkInfo& link, bool wireless);
// The table's operational status code from IFF_* flags and IF_OPER_*.
inline constexpr std::uint32_t kOperOperational = 5;
std::uint32_t OperStatus(std::uint32_t flags, std::uint8_t operstate);
// Mb/s as ethtool gives it, in bits per second; 0 for unknown, saturating.
std::uint32_t SpeedBps(std::uint32_t mbps);
// The description in UTF-8: the name, then the hardware or what the link is.
// A name that sets a direction of its own is isolated, so that it cannot turn
// the rest of the entry around.
std::string Description(const LinkInfo& link, bool wireless, std::string_view hardware);
// The name as text, the one decoding that the row's name and its description
// share: bytes that are not UTF-8 become U+FFFD.
std::u16string NameText(const LinkInfo& link);
// Whether text holds a right-to-left character or a direction control.
bool SetsDirection(std::u16string_view text);

// Everything of a row but the counters and dwLastChange.
struct StaticFields {
    std::uint32_t type = 1;
    std::uint32_t speed = 0;
    std::uint32_t operStatus = 0;
    std::string descr;  // already in the locale's code page, at most 256 bytes
};
void FillStaticFields(iftable::Row& row, const LinkInfo& link, const StaticFields& fields);
// Whether any counter of the row changed.
bool FillCounters(iftable::Row& row, const Counters& c);

}  // namespace qm::lnx::detail
