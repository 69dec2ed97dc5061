/*
 * Checks how netlink answers become rows of the interface table. Message builds the bytes in
 * memory, and some tests then bend a length by hand. The Parse functions read a message into plain
 * values and leave out or refuse what is malformed; FillStaticFields, FillCounters and the small
 * code functions turn such values into the fields of a row. WholeMessages looks only at the
 * lengths inside a datagram, and the tests on names follow one name into both the description and
 * the row.
 */
#include <gtest/gtest.h>
#include <libmnl/libmnl.h>
#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <array>
#include <cstring>
#include <vector>

#include "EthtoolSpeeds.h"
#include "IfTableLayout.h"
#include "LinkRows.h"
#include "TextCodec.h"

namespace qm::lnx::detail {
namespace {

using namespace iftable;

// A link message built by hand, as odd as a test wants it.
struct Message {
    // libmnl appends without checking for room, so what a test puts in must stay within these 8192
    // bytes.
    std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(8192, 0);
    // Points into buf, which therefore has to be declared first. A copied Message would still
    // point into the buffer of the one it was copied from, so the builders return references.
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf.data());

    // Link, Stats and Genl each add the fixed header of their kind of message. One of them must
    // come before the first attribute, because everything is laid directly behind what is already
    // there.
    Message& Link(int index, std::uint16_t arphrd, std::uint32_t flags) {
        nlh->nlmsg_type = RTM_NEWLINK;
        auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)));
        ifi->ifi_index = index;
        ifi->ifi_type = arphrd;
        ifi->ifi_flags = flags;
        return *this;
    }
    Message& Stats(std::uint32_t index) {
        nlh->nlmsg_type = RTM_NEWSTATS;
        auto* s = static_cast<if_stats_msg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(if_stats_msg)));
        s->ifindex = index;
        return *this;
    }
    Message& Genl(std::uint16_t family, std::uint8_t cmd) {
        // A generic netlink message carries the number of its family as its type.
        nlh->nlmsg_type = family;
        auto* g = static_cast<genlmsghdr*>(mnl_nlmsg_put_extra_header(nlh, sizeof(genlmsghdr)));
        g->cmd = cmd;
        g->version = 1;
        return *this;
    }
    // Takes any length for any type, which is how attributes of the wrong width get in. libmnl
    // pads the data to 4 bytes, but the attribute's own length stays the one given.
    Message& Attr(std::uint16_t type, const void* data, std::size_t len) {
        mnl_attr_put(nlh, type, len, data);
        return *this;
    }
    // The added 1 sends the closing NUL along, as the kernel does with names.
    Message& Str(std::uint16_t type, const char* s) { return Attr(type, s, std::strlen(s) + 1); }
    Message& Kind(const char* kind) {
        // The kind is an attribute within an attribute. The outer length is filled in by
        // mnl_attr_nest_end, so the kind must be put between start and end.
        nlattr* nest = mnl_attr_nest_start(nlh, IFLA_LINKINFO);
        mnl_attr_put_strz(nlh, IFLA_INFO_KIND, kind);
        mnl_attr_nest_end(nlh, nest);
        return *this;
    }
};

rtnl_link_stats64 SomeStats() {
    rtnl_link_stats64 s{};
    // Above 32 bits, so that a counter narrowed while parsing would show: it would read 5. The
    // other values are small and all different, to reveal swapped fields.
    s.rx_bytes = (1ull << 32) + 5;
    s.rx_packets = 10;
    s.multicast = 3;
    s.rx_dropped = 4;
    s.rx_errors = 6;
    s.rx_nohandler = 7;
    s.tx_bytes = 1000;
    s.tx_packets = 20;
    s.tx_dropped = 8;
    s.tx_errors = 9;
    return s;
}

TEST(ParseLink, TakesEveryAttributeOfAWholeMessage) {
    const std::uint8_t mac[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    const std::uint32_t mtu = 9000;
    const std::uint8_t oper = IF_OPER_UP;
    const auto stats = SomeStats();
    Message m;
    m.Link(7, ARPHRD_ETHER, IFF_UP | IFF_RUNNING)
        .Str(IFLA_IFNAME, "eth9")
        .Attr(IFLA_MTU, &mtu, 4)
        .Attr(IFLA_ADDRESS, mac, 6)
        .Attr(IFLA_OPERSTATE, &oper, 1)
        .Kind("veth")
        .Attr(IFLA_STATS64, &stats, sizeof stats);
    LinkInfo l;
    ASSERT_TRUE(ParseLink(m.nlh, l));
    EXPECT_EQ(l.index, 7u);
    EXPECT_EQ(l.name, "eth9");
    EXPECT_TRUE(l.hasMtu);
    EXPECT_EQ(l.mtu, 9000u);
    ASSERT_EQ(l.addressLen, 6u);
    EXPECT_EQ(std::memcmp(l.address.data(), mac, 6), 0);
    EXPECT_EQ(l.operstate, IF_OPER_UP);
    EXPECT_EQ(l.kind, "veth");
    ASSERT_TRUE(l.hasCounters);
    EXPECT_EQ(l.counters.rxNohandler, 7u);
    EXPECT_EQ(l.counters.txErrors, 9u);
}

// Attributes that fail validation count as absent; nothing is read past them.
TEST(ParseLink, LeavesOutMalformedAttributes) {
    // A sensible MTU in 2 bytes instead of 4: it is the width that must be refused, not the value.
    const std::uint16_t shortMtu = 1500;
    // Spelled out by character, since a string literal would bring its NUL along.
    const char unterminated[4] = {'e', 't', 'h', '0'};
    // Room for twelve and a half 64-bit counters, fewer than the parser needs.
    const std::array<std::uint8_t, 100> shortStats{};
    // The state is a single byte in a link message. Four bytes count as no state at all, and the
    // link keeps IF_OPER_UNKNOWN.
    const std::uint32_t wideOper = IF_OPER_UP;
    Message m;
    m.Link(3, ARPHRD_ETHER, IFF_UP)
        .Attr(IFLA_MTU, &shortMtu, 2)
        .Attr(IFLA_IFNAME, unterminated, 4)
        .Attr(IFLA_STATS64, shortStats.data(), shortStats.size())
        .Attr(IFLA_OPERSTATE, &wideOper, 4);
    LinkInfo l;
    // The message as a whole is still accepted; each bad attribute is dropped by itself.
    ASSERT_TRUE(ParseLink(m.nlh, l));
    EXPECT_FALSE(l.hasMtu);
    EXPECT_FALSE(l.hasName);
    EXPECT_FALSE(l.hasCounters);
    EXPECT_EQ(l.operstate, IF_OPER_UNKNOWN);
}

TEST(ParseLink, RefusesAMessageShorterThanItsHeader) {
    Message m;
    m.Link(3, ARPHRD_ETHER, IFF_UP);
    // The two headers need 16 + 16 = 32 bytes and the message now claims 28, so the fixed fields
    // cannot be read whole.
    m.nlh->nlmsg_len = mnl_nlmsg_size(sizeof(ifinfomsg)) - 4;
    LinkInfo l;
    EXPECT_FALSE(ParseLink(m.nlh, l));
}

// An attribute that claims more bytes than the message holds ends the walk;
// what came before it stays.
TEST(ParseLink, StopsAtAnAttributeRunningPastTheMessage) {
    const std::uint32_t mtu = 1280;
    Message m;
    m.Link(4, ARPHRD_ETHER, 0).Attr(IFLA_MTU, &mtu, 4).Str(IFLA_IFNAME, "x0");
    // The name is the last attribute: 4 bytes of header, then "x0" and its NUL, make 7, padded to
    // 8. It therefore starts 8 bytes before the end of the message.
    auto* last = reinterpret_cast<nlattr*>(m.buf.data() + m.nlh->nlmsg_len - MNL_ALIGN(7));
    // Claims 200 bytes where 8 are left.
    last->nla_len = 200;
    LinkInfo l;
    ASSERT_TRUE(ParseLink(m.nlh, l));
    EXPECT_TRUE(l.hasMtu);
    EXPECT_EQ(l.mtu, 1280u);
    EXPECT_FALSE(l.hasName);
}

TEST(ParseLink, KeepsLongAddressesButTheRowHoldsEight) {
    std::uint8_t addr[20];
    for (int i = 0; i < 20; ++i) addr[i] = static_cast<std::uint8_t>(i + 1);
    Message m;
    m.Link(5, ARPHRD_INFINIBAND, IFF_UP).Str(IFLA_IFNAME, "ib0").Attr(IFLA_ADDRESS, addr, 20);
    LinkInfo l;
    ASSERT_TRUE(ParseLink(m.nlh, l));
    EXPECT_EQ(l.addressLen, 20u);
    iftable::Row row;
    FillStaticFields(row, l, StaticFields{});
    // The row's length counts the bytes the row holds, not the 20 of the link. A reader trusting a
    // 20 would run past the 8-byte field.
    EXPECT_EQ(row.physAddrLen, 8u);
    EXPECT_EQ(std::memcmp(row.physAddr.data(), addr, 8), 0);
}

TEST(ParseStats, TakesCountersOfOldAndNewKernels) {
    const auto stats = SomeStats();
    // Older kernels end before rx_nohandler; newer ones add fields after it.
    std::array<std::uint8_t, sizeof(rtnl_link_stats64) + 64> longer{};
    // The 64 bytes behind the known counters stay zero. All cases send from this one buffer and
    // differ only in how much of it they send.
    std::memcpy(longer.data(), &stats, sizeof stats);
    // The shortest length accepted: everything before rx_nohandler is there, and the missing
    // counter reads as 0. With 8 bytes less, a required counter is gone and the whole set is
    // refused.
    const std::size_t older = offsetof(rtnl_link_stats64, rx_nohandler);
    struct Case {
        const char* name;
        std::size_t len;
        bool ok;
        std::uint64_t nohandler;
    } cases[] = {
        {"current", sizeof stats, true, 7},
        {"newer", longer.size(), true, 7},
        {"older", older, true, 0},
        {"truncated", older - 8, false, 0},
    };
    for (const auto& c : cases) {
        Message m;
        m.Stats(12).Attr(IFLA_STATS_LINK_64, longer.data(), c.len);
        std::uint32_t index = 0;
        Counters out;
        EXPECT_EQ(ParseStats(m.nlh, index, out), c.ok) << c.name;
        // The index comes from the message's fixed header, so it is set even where the counters
        // are refused.
        EXPECT_EQ(index, 12u) << c.name;
        if (c.ok) {
            EXPECT_EQ(out.rxBytes, (1ull << 32) + 5) << c.name;
            EXPECT_EQ(out.rxNohandler, c.nohandler) << c.name;
        }
    }
}

TEST(ParseStats, RefusesShortOrEmptyMessages) {
    Message noStats;
    // A sound header with no counters behind it.
    noStats.Stats(2);
    std::uint32_t index = 0;
    Counters out;
    EXPECT_FALSE(ParseStats(noStats.nlh, index, out));
    Message tiny;
    tiny.Stats(2);
    // Leaves 4 bytes for an if_stats_msg, which takes 12.
    tiny.nlh->nlmsg_len = sizeof(nlmsghdr) + 4;
    EXPECT_FALSE(ParseStats(tiny.nlh, index, out));
}

// What one link of the ethtool link-mode dump says, as odd as a kernel could
// make it: only a whole answer with an index and a 32-bit speed is taken.
TEST(ParseLinkModes, TakesTheIndexAndSpeedOfAWholeAnswer) {
    // The all-ones speed is the kernel's mark for an unknown one. The parser passes it on
    // unchanged, and SpeedBps later makes it 0.
    const std::uint32_t index = 7, speed = 25000, unknown = 0xFFFFFFFFu, zero = 0;
    const std::uint16_t narrow = 100;
    // The kernel hands out family numbers at run time, so any number will do. The parser is not
    // told it and goes by the command.
    constexpr std::uint16_t kFamily = 29;
    struct Case {
        const char* name;
        std::uint8_t cmd;
        bool header, withIndex;
        const void* speed;
        std::size_t speedLen;
        bool ok;
        std::uint32_t mbps;
    } cases[] = {
        {"whole", ETHTOOL_MSG_LINKMODES_GET_REPLY, true, true, &speed, 4, true, 25000},
        {"unknown speed", ETHTOOL_MSG_LINKMODES_GET_REPLY, true, true, &unknown, 4, true, unknown},
        {"no speed", ETHTOOL_MSG_LINKMODES_GET_REPLY, true, true, nullptr, 0, false, 0},
        {"narrow speed", ETHTOOL_MSG_LINKMODES_GET_REPLY, true, true, &narrow, 2, false, 0},
        {"no header", ETHTOOL_MSG_LINKMODES_GET_REPLY, false, false, &speed, 4, false, 0},
        {"header without index", ETHTOOL_MSG_LINKMODES_GET_REPLY, true, false, &speed, 4, false, 0},
        {"another answer", ETHTOOL_MSG_LINKINFO_GET_REPLY, true, true, &speed, 4, false, 0},
    };
    for (const auto& c : cases) {
        Message m;
        m.Genl(kFamily, c.cmd);
        if (c.header) {
            nlattr* nest = mnl_attr_nest_start(m.nlh, ETHTOOL_A_LINKMODES_HEADER);
            // The device name goes in ahead of the index, so the parser has to look past an
            // attribute it does not need.
            mnl_attr_put_strz(m.nlh, ETHTOOL_A_HEADER_DEV_NAME, "veth0");
            if (c.withIndex) mnl_attr_put_u32(m.nlh, ETHTOOL_A_HEADER_DEV_INDEX, index);
            mnl_attr_nest_end(m.nlh, nest);
        }
        mnl_attr_put_u8(m.nlh, ETHTOOL_A_LINKMODES_AUTONEG, 1);
        // A null pointer leaves the attribute out altogether, which is a different case from one
        // of the wrong width.
        if (c.speed) m.Attr(ETHTOOL_A_LINKMODES_SPEED, c.speed, c.speedLen);
        DumpedSpeed out;
        ASSERT_EQ(ParseLinkModes(m.nlh, out), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(out.index, index) << c.name;
            EXPECT_EQ(out.mbps, c.mbps) << c.name;
        }
    }

    // An index that runs past its header, a message shorter than its own
    // header, an index of 0: nothing.
    Message past;
    past.Genl(kFamily, ETHTOOL_MSG_LINKMODES_GET_REPLY);
    nlattr* nest = mnl_attr_nest_start(past.nlh, ETHTOOL_A_LINKMODES_HEADER);
    // Taken before the index is put, this is the place where the index attribute is about to
    // begin.
    auto* inner = static_cast<nlattr*>(mnl_nlmsg_get_payload_tail(past.nlh));
    mnl_attr_put_u32(past.nlh, ETHTOOL_A_HEADER_DEV_INDEX, index);
    mnl_attr_nest_end(past.nlh, nest);
    mnl_attr_put_u32(past.nlh, ETHTOOL_A_LINKMODES_SPEED, speed);
    // Done last, so that the nest and the message have their true lengths. The index attribute
    // takes 8 bytes; with 64 it runs past the nest that holds it, and the good speed behind it
    // must not rescue the answer.
    inner->nla_len = 64;
    DumpedSpeed out;
    EXPECT_FALSE(ParseLinkModes(past.nlh, out));
    Message tiny;
    tiny.Genl(kFamily, ETHTOOL_MSG_LINKMODES_GET_REPLY);
    // Leaves 2 bytes of the 4 that a genlmsghdr takes.
    tiny.nlh->nlmsg_len = sizeof(nlmsghdr) + 2;
    EXPECT_FALSE(ParseLinkModes(tiny.nlh, out));
    Message none;
    none.Genl(kFamily, ETHTOOL_MSG_LINKMODES_GET_REPLY);
    nest = mnl_attr_nest_start(none.nlh, ETHTOOL_A_LINKMODES_HEADER);
    // Well formed in every other way, but interfaces are numbered from 1, so 0 names none.
    mnl_attr_put_u32(none.nlh, ETHTOOL_A_HEADER_DEV_INDEX, zero);
    mnl_attr_nest_end(none.nlh, nest);
    mnl_attr_put_u32(none.nlh, ETHTOOL_A_LINKMODES_SPEED, speed);
    EXPECT_FALSE(ParseLinkModes(none.nlh, out));
}

TEST(ParseFamilyId, TakesTheNumberOfTheControllersAnswerOnly) {
    const std::uint16_t id = 29;
    // The same number in 4 bytes. On a little-endian machine its first two bytes would read as 29,
    // so only a check of the width can refuse it.
    const std::uint32_t wide = 29;
    struct Case {
        const char* name;
        std::uint16_t type;
        const void* id;
        std::size_t len;
        bool ok;
    } cases[] = {
        {"answer", GENL_ID_CTRL, &id, 2, true},
        {"no number", GENL_ID_CTRL, nullptr, 0, false},
        {"wide number", GENL_ID_CTRL, &wide, 4, false},
        {"not the controller", 30, &id, 2, false},
    };
    for (const auto& c : cases) {
        Message m;
        m.Genl(c.type, CTRL_CMD_NEWFAMILY);
        m.Str(CTRL_ATTR_FAMILY_NAME, "ethtool");
        if (c.id) m.Attr(CTRL_ATTR_FAMILY_ID, c.id, c.len);
        std::uint16_t out = 0;
        EXPECT_EQ(ParseFamilyId(m.nlh, out), c.ok) << c.name;
        // A refused answer leaves the caller's number untouched, here at 0.
        EXPECT_EQ(out, c.ok ? id : 0) << c.name;
    }
}

TEST(FillCounters, TakesEachCounterModulo32Bits) {
    Counters c;
    c.rxBytes = (1ull << 32) + 5;
    c.rxPackets = 10;
    c.multicast = 3;
    c.rxDropped = 4;
    c.rxErrors = 6;
    c.rxNohandler = 7;
    // Three full turns of a 32-bit counter and 1000 more, of which the row keeps the 1000.
    c.txBytes = (3ull << 32) + 1000;
    c.txPackets = 20;
    c.txDropped = 8;
    c.txErrors = 9;
    iftable::Row row;
    // An old value in the row, which FillCounters must replace with 0 and not leave standing.
    row.outNUcastPkts = 77;
    // The result says whether any counter in the row changed.
    EXPECT_TRUE(FillCounters(row, c));
    EXPECT_EQ(row.inOctets, 5u);
    // The received packets include the multicast ones, which are taken off for unicast: 10 - 3 =
    // 7.
    EXPECT_EQ(row.inUcastPkts, 7u);
    EXPECT_EQ(row.inNUcastPkts, 3u);
    EXPECT_EQ(row.inDiscards, 4u);
    EXPECT_EQ(row.inErrors, 6u);
    EXPECT_EQ(row.inUnknownProtos, 7u);
    EXPECT_EQ(row.outOctets, 1000u);
    EXPECT_EQ(row.outUcastPkts, 20u);
    EXPECT_EQ(row.outNUcastPkts, 0u);
    EXPECT_EQ(row.outDiscards, 8u);
    EXPECT_EQ(row.outErrors, 9u);

    // More multicast than packets (a driver counting them apart) is no unicast at all.
    c.multicast = 11;
    // 10 - 11 in unsigned numbers would wrap, and the row would show 4294967295. The result is
    // true because the unicast count falls from 7 to 0 and the other rises from 3 to 11.
    EXPECT_TRUE(FillCounters(row, c));
    EXPECT_EQ(row.inUcastPkts, 0u);
    // The same counters again change nothing: the row's bytes stay as written.
    EXPECT_FALSE(FillCounters(row, c));
}

TEST(Codes, TypesOfLinks) {
    // Whether a link is wireless is not in its ARPHRD number, so it is passed in: the same
    // ARPHRD_ETHER gives 6 or 71. The tunnels share 131, ARPHRD_NONE among them, and InfiniBand
    // and CAN come out as 1.
    struct Case {
        const char* name;
        std::uint16_t arphrd;
        bool wireless;
        std::uint32_t type;
    } cases[] = {
        {"ethernet", ARPHRD_ETHER, false, 6},
        {"wireless", ARPHRD_ETHER, true, 71},
        {"loopback", ARPHRD_LOOPBACK, false, 24},
        {"ppp", ARPHRD_PPP, false, 23},
        {"slip", ARPHRD_SLIP, false, 28},
        {"cslip", ARPHRD_CSLIP, false, 28},
        {"tokenring", ARPHRD_IEEE802_TR, false, 9},
        {"fddi", ARPHRD_FDDI, false, 15},
        {"ipip", ARPHRD_TUNNEL, false, 131},
        {"ip6tnl", ARPHRD_TUNNEL6, false, 131},
        {"sit", ARPHRD_SIT, false, 131},
        {"gre", ARPHRD_IPGRE, false, 131},
        {"ip6gre", ARPHRD_IP6GRE, false, 131},
        {"tun", ARPHRD_NONE, false, 131},
        {"infiniband", ARPHRD_INFINIBAND, false, 1},
        {"can", ARPHRD_CAN, false, 1},
    };
    for (const auto& c : cases) {
        LinkInfo l;
        l.arphrd = c.arphrd;
        EXPECT_EQ(IfType(l, c.wireless), c.type) << c.name;
    }
}

TEST(Codes, OperationalStatus) {
    // The administrative state goes first: without IFF_UP the status is 0, whatever the link
    // reports. If the operational state is unknown, the flags decide: IFF_RUNNING or IFF_LOWER_UP
    // gives 5, neither gives 2.
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uint8_t operstate;
        std::uint32_t status;
    } cases[] = {
        {"admin down", 0, IF_OPER_UP, 0},
        {"down, running", IFF_RUNNING, IF_OPER_UNKNOWN, 0},
        {"up", IFF_UP, IF_OPER_UP, 5},
        {"unknown, running", IFF_UP | IFF_RUNNING, IF_OPER_UNKNOWN, 5},
        {"unknown, lower up", IFF_UP | IFF_LOWER_UP, IF_OPER_UNKNOWN, 5},
        {"unknown, no carrier", IFF_UP, IF_OPER_UNKNOWN, 2},
        {"no carrier", IFF_UP, IF_OPER_DOWN, 2},
        {"lower layer down", IFF_UP, IF_OPER_LOWERLAYERDOWN, 2},
        {"dormant", IFF_UP, IF_OPER_DORMANT, 3},
        {"not present", IFF_UP, IF_OPER_NOTPRESENT, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(OperStatus(c.flags, c.operstate), c.status) << c.name;
}

TEST(Codes, SpeedInBitsPerSecondSaturates) {
    // The row has 32 bits for the speed. 4294 Mbit/s is 4294000000 and fits; 4295 would be
    // 4295000000, above 4294967295, and is held at that limit. All ones means unknown and gives 0,
    // but one less is taken as a speed and held at the limit too.
    struct Case {
        std::uint32_t mbps, bps;
    } cases[] = {
        {0, 0},
        {0xFFFFFFFFu, 0},
        {10, 10000000},
        {1000, 1000000000},
        {4294, 4294000000u},
        {4295, 4294967295u},
        {10000, 4294967295u},
        {400000, 4294967295u},
        {0xFFFFFFFEu, 4294967295u},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeedBps(c.mbps), c.bps) << c.mbps;
}

TEST(Descriptions, NameThenWhatTheLinkIs) {
    // A kind, where there is one, comes before the hardware type, so veth0 is not called plain
    // Ethernet. The kind "tun" covers two devices, told apart by the type: ARPHRD_ETHER makes it a
    // tap. A kind with no wording of its own, like "newkind", is shown as it is. With no kind, the
    // hardware's name is used if given, and otherwise the type.
    struct Case {
        const char* name;
        std::uint16_t arphrd;
        const char* kind;
        bool wireless;
        const char* hardware;
        const char* expected;
    } cases[] = {
        {"lo", ARPHRD_LOOPBACK, "", false, "", "lo: loopback"},
        {"veth0", ARPHRD_ETHER, "veth", false, "", "veth0: veth (virtual Ethernet pair)"},
        {"br0", ARPHRD_ETHER, "bridge", false, "", "br0: bridge"},
        {"tun0", ARPHRD_NONE, "tun", false, "", "tun0: tun (layer 3 tunnel)"},
        {"tap0", ARPHRD_ETHER, "tun", false, "", "tap0: tap (virtual Ethernet)"},
        {"wg0", ARPHRD_NONE, "wireguard", false, "", "wg0: WireGuard tunnel"},
        {"vx0", ARPHRD_ETHER, "vxlan", false, "", "vx0: VXLAN tunnel"},
        {"odd0", ARPHRD_ETHER, "newkind", false, "", "odd0: newkind"},
        {"eth0", ARPHRD_ETHER, "", false, "", "eth0: Ethernet"},
        {"wlan0", ARPHRD_ETHER, "", true, "", "wlan0: wireless Ethernet"},
        {"enp3s0", ARPHRD_ETHER, "", false, "Intel Corporation I211 Gigabit Network Connection",
         "enp3s0: Intel Corporation I211 Gigabit Network Connection"},
        {"ppp0", ARPHRD_PPP, "", false, "", "ppp0: PPP"},
        {"sit0", ARPHRD_SIT, "sit", false, "", "sit0: SIT tunnel (IPv6 in IPv4)"},
    };
    for (const auto& c : cases) {
        LinkInfo l;
        l.name = c.name;
        l.arphrd = c.arphrd;
        l.kind = c.kind;
        EXPECT_EQ(Description(l, c.wireless, c.hardware), c.expected) << c.name;
    }
}

// A datagram is taken only as whole messages inside it; a length of 2 GiB or
// more, which libmnl would take for a negative one, is no message.
TEST(WholeMessages, TakesOnlyMessagesThatLieInsideTheDatagram) {
    Message a, b;
    a.Link(1, ARPHRD_LOOPBACK, IFF_UP).Str(IFLA_IFNAME, "lo");
    b.Link(2, ARPHRD_ETHER, IFF_UP).Str(IFLA_IFNAME, "eth0");
    // Only the bytes in use, up to the message's own length, and not the whole buffer.
    const auto bytes = [](const Message& m) {
        return std::vector<std::uint8_t>(m.buf.begin(), m.buf.begin() + m.nlh->nlmsg_len);
    };
    auto both = bytes(a);
    const auto second = bytes(b);
    // No padding is needed in between, because libmnl has already rounded each message up to 4
    // bytes.
    both.insert(both.end(), second.begin(), second.end());
    // The length is the first field of a netlink header, so overwriting 4 bytes at the start of a
    // message changes what it claims. The vector is taken by value, and the original stays good
    // for the next case.
    auto withLength = [](std::vector<std::uint8_t> m, std::uint32_t length, std::size_t at = 0) {
        std::memcpy(m.data() + at, &length, sizeof length);
        return m;
    };
    // Also the offset at which the second message starts in both.
    const std::uint32_t firstLength = a.nlh->nlmsg_len;
    // An empty datagram counts as whole, having nothing broken in it. A length of 8 is refused
    // because a message cannot be smaller than its own 16-byte header.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool whole;
    } cases[] = {
        {"one message", bytes(a), true},
        {"two messages", both, true},
        {"nothing", {}, true},
        {"bytes too few for a header after a message",
         [&] {
             auto m = bytes(a);
             // Eight bytes cannot hold another header, so the walk ends before them and they do no
             // harm to the message in front.
             m.resize(m.size() + 8);
             return m;
         }(),
         true},
        {"longer than the datagram", withLength(bytes(a), firstLength + 4), false},
        {"shorter than a header", withLength(bytes(a), 8), false},
        {"2 GiB", withLength(bytes(a), 0x80000000u), false},
        {"the second one 4 GiB less one", withLength(both, 0xFFFFFFFFu, firstLength), false},
    };
    for (const auto& c : cases) {
        // Aligned, as a receive buffer is.
        std::vector<std::uint32_t> words(c.bytes.size() / 4 + 1);
        // The word added to the size above takes up any remainder and gives even the empty case an
        // element to point to.
        std::copy(c.bytes.begin(), c.bytes.end(), reinterpret_cast<std::uint8_t*>(words.data()));
        EXPECT_EQ(
            WholeMessages(reinterpret_cast<const std::uint8_t*>(words.data()), c.bytes.size()),
            c.whole)
            << c.name;
    }
}

// A name as the kernel may give it (any bytes but NUL) in the entry and in
// the row: both from one decoding, and its direction kept inside it.
TEST(Names, ShowTheSameCharactersInTheEntryAndTheRowAndKeepTheirDirectionInside) {
// Macros, so that they join with the literals beside them. The separate literals also end each hex
// escape, which would otherwise swallow a following letter such as the c of "cd".
#define FSI "\xE2\x81\xA8"
#define PDI "\xE2\x81\xA9"
#define RLO "\xE2\x80\xAE"
#define BAD "\xEF\xBF\xBD"
    // A name with right-to-left letters or direction marks is put between FSI and PDI in the
    // entry; a plain one stays bare. The marks must balance: a PDI of the name's own gets a second
    // FSI in front, and an isolate it leaves open gets a second PDI behind. The row takes the
    // decoded name with no marks added.
    struct Case {
        const char* name;
        std::string bytes;
        std::string entry;
        std::u16string row;
    } cases[] = {
        {"plain", "eth0", "eth0: Ethernet", u"eth0"},
        {"accented, left to right", "caf\xC3\xA9", "caf\xC3\xA9: Ethernet", u"caf\u00E9"},
        {"three bytes of no character", "\xFF\xFE\xFD", BAD BAD BAD ": Ethernet",
         u"\uFFFD\uFFFD\uFFFD"},
        {"a lead alone", "\xC3", BAD ": Ethernet", u"\uFFFD"},
        {"a lead before a plain byte", "a\xC3z", "a" BAD "z: Ethernet", u"a\uFFFDz"},
        {"an overlong NUL", "a\xC0\x80", "a" BAD ": Ethernet", u"a\uFFFD"},
        {"right-to-left override", "ab" RLO "cd", FSI "ab" RLO "cd" PDI ": Ethernet",
         u"ab\u202Ecd"},
        {"Hebrew", "\xD7\xA9\xD7\x9C", FSI "\xD7\xA9\xD7\x9C" PDI ": Ethernet", u"\u05E9\u05DC"},
        {"a PDI of its own that would end the isolate", PDI RLO "x",
         FSI FSI PDI RLO "x" PDI ": Ethernet", u"\u2069\u202Ex"},
        {"an isolate it leaves open", "\xE2\x81\xA7x", FSI "\xE2\x81\xA7x" PDI PDI ": Ethernet",
         u"\u2067x"},
    };
#undef FSI
#undef PDI
#undef RLO
#undef BAD
    for (const auto& c : cases) {
        LinkInfo l;
        l.name = c.bytes;
        l.arphrd = ARPHRD_ETHER;
        EXPECT_EQ(Description(l, false, ""), c.entry) << c.name;
        iftable::Row row;
        FillStaticFields(row, l, StaticFields{});
        EXPECT_EQ(row.name, c.row) << c.name;
        // Both places carry the same characters.
        EXPECT_NE(ToU16(c.entry).find(c.row), std::u16string::npos) << c.name;
    }
}

TEST(FillStaticFields, FillsTheRowAndHidesTheLoopbackAddress) {
    // The loopback link comes with 6 address bytes, as the kernel gives it, but its row must claim
    // none. The tunnel has none to begin with.
    struct Case {
        const char* name;
        std::uint16_t arphrd;
        std::size_t addressLen;
        std::uint32_t rowLen;
    } cases[] = {
        {"lo", ARPHRD_LOOPBACK, 6, 0},
        {"eth0", ARPHRD_ETHER, 6, 6},
        {"tun0", ARPHRD_NONE, 0, 0},
    };
    for (const auto& c : cases) {
        LinkInfo l;
        l.name = c.name;
        l.index = 9;
        l.arphrd = c.arphrd;
        l.mtu = 1500;
        l.flags = IFF_UP;
        l.addressLen = c.addressLen;
        // Not zero, so that a loopback address copied into the row would be seen.
        l.address[0] = 0x02;
        // What a link described before leaves behind.
        iftable::Row row;
        row.name = std::u16string(300, u'x');
        row.physAddr.fill(0xEE);
        row.descr.fill(0xEE);
        FillStaticFields(row, l, StaticFields{6, 1000, 5, "desc"});
        EXPECT_EQ(row.physAddrLen, c.rowLen) << c.name;
        EXPECT_EQ(row.index, 9u) << c.name;
        EXPECT_EQ(row.adminStatus, 1u) << c.name;
        EXPECT_EQ(row.outQLen, 0u) << c.name;
        // Counts the bytes of "desc" alone, with no closing NUL.
        EXPECT_EQ(row.descrLen, 4u) << c.name;
        // The name and the description replace the earlier ones whole.
        EXPECT_EQ(row.name, ToU16(c.name)) << c.name;
        // The row started out full of 0xEE, so a fill that copied only the new bytes would leave
        // the old ones here. For lo this covers all eight address bytes.
        for (std::size_t i = c.rowLen; i < kPhysAddrSize; ++i)
            ASSERT_EQ(row.physAddr[i], 0) << c.name << " at " << i;
        for (std::size_t i = 4; i < kDescrSize; ++i)
            ASSERT_EQ(row.descr[i], 0) << c.name << " at " << i;
    }
}

}  // namespace
}  // namespace qm::lnx::detail
