/*
 * Turns rtnetlink messages into LinkInfo and Counters, and these into the fields of an interface
 * table row. ParseLink and ParseStats check that the fixed header is there, then have libmnl call
 * back for each attribute; both paths read the 64-bit counters through TakeStats64. IfType,
 * OperStatus, SpeedBps and Description translate the kernel's values into the table's.
 * FillStaticFields and FillCounters write separate fields of a row, so that new counters need not
 * touch the rest. No state is kept between calls: results go to what the caller passes in or gets
 * back.
 */
#include "LinkRows.h"
#include "TextCodec.h"

#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "IfTableRow.h"
#include "InterfaceCodes.h"
#include "Seams.h"

namespace qm::lnx::detail {

using namespace iftable;

namespace {

// The isolates of Unicode's bidirectional algorithm.
constexpr char16_t kLri = 0x2066, kRli = 0x2067, kFsi = 0x2068, kPdi = 0x2069;
constexpr char kFsiUtf8[] = "\xE2\x81\xA8";
constexpr char kPdiUtf8[] = "\xE2\x81\xA9";

// Kernels before 4.6 send a shorter rtnl_link_stats64; newer ones a longer one.
constexpr std::size_t kMinStats64 = offsetof(rtnl_link_stats64, rx_nohandler);

// Sets ok but does not clear it: an attribute that is malformed or too short leaves both out and
// ok as they were.
void TakeStats64(const nlattr* attr, Counters& out, bool& ok) {
    if (mnl_attr_validate(attr, MNL_TYPE_BINARY) < 0) return;
    const std::size_t len = mnl_attr_get_payload_len(attr);
    if (len < kMinStats64) return;
    rtnl_link_stats64 s{};
    // Copied rather than read in place, since netlink aligns payloads to 4 bytes and the struct
    // holds 64-bit fields. Into the zeroed copy a shorter struct leaves rx_nohandler at 0, and the
    // tail of a longer one is cut off.
    std::memcpy(&s, mnl_attr_get_payload(attr), std::min(len, sizeof s));
    out.rxBytes = s.rx_bytes;
    out.rxPackets = s.rx_packets;
    out.multicast = s.multicast;
    out.rxDropped = s.rx_dropped;
    out.rxErrors = s.rx_errors;
    out.rxNohandler = s.rx_nohandler;
    out.txBytes = s.tx_bytes;
    out.txPackets = s.tx_packets;
    out.txDropped = s.tx_dropped;
    out.txErrors = s.tx_errors;
    ok = true;
}

int LinkInfoAttr(const nlattr* attr, void* data) {
    auto& link = *static_cast<LinkInfo*>(data);
    if (mnl_attr_get_type(attr) == IFLA_INFO_KIND &&
        mnl_attr_validate(attr, MNL_TYPE_STRING) >= 0) {
        const char* p = static_cast<const char*>(mnl_attr_get_payload(attr));
        // The string type does not promise a closing NUL, so the search for one stops at the
        // payload's end.
        link.kind.assign(p, strnlen(p, mnl_attr_get_payload_len(attr)));
    }
    return MNL_CB_OK;
}

// Called once for each attribute of a link message. One that fails validation is skipped and the
// walk goes on, so a field may keep its default; hasName and hasMtu tell a missing value from an
// empty or zero one.
int LinkAttr(const nlattr* attr, void* data) {
    auto& link = *static_cast<LinkInfo*>(data);
    switch (mnl_attr_get_type(attr)) {
        case IFLA_IFNAME:
            if (mnl_attr_validate(attr, MNL_TYPE_NUL_STRING) >= 0) {
                link.name = mnl_attr_get_str(attr);
                link.hasName = true;
            }
            break;
        case IFLA_MTU:
            if (mnl_attr_validate(attr, MNL_TYPE_U32) >= 0) {
                link.mtu = mnl_attr_get_u32(attr);
                link.hasMtu = true;
            }
            break;
        case IFLA_ADDRESS:
            if (mnl_attr_validate(attr, MNL_TYPE_BINARY) >= 0) {
                // An address longer than the array is cut to fit, and addressLen gives the bytes
                // kept, not those sent.
                link.addressLen =
                    std::min<std::size_t>(mnl_attr_get_payload_len(attr), link.address.size());
                std::memcpy(link.address.data(), mnl_attr_get_payload(attr), link.addressLen);
            }
            break;
        case IFLA_OPERSTATE:
            if (mnl_attr_validate(attr, MNL_TYPE_U8) >= 0) link.operstate = mnl_attr_get_u8(attr);
            break;
        case IFLA_LINKINFO:
            if (mnl_attr_validate(attr, MNL_TYPE_NESTED) >= 0)
                mnl_attr_parse_nested(attr, LinkInfoAttr, &link);
            break;
        case IFLA_WIRELESS:
            // The attribute's presence is the whole message here; its payload is not read.
            link.wirelessEvent = true;
            break;
        case IFLA_STATS64:
            TakeStats64(attr, link.counters, link.hasCounters);
            break;
        default:
            break;
    }
    return MNL_CB_OK;
}

// Carries the target and the verdict through libmnl's single data pointer; ok stays false if no
// usable 64-bit counters turn up.
struct StatsParse {
    Counters* out;
    bool ok = false;
};

int StatsAttr(const nlattr* attr, void* data) {
    auto& parse = *static_cast<StatsParse*>(data);
    if (mnl_attr_get_type(attr) == IFLA_STATS_LINK_64) TakeStats64(attr, *parse.out, parse.ok);
    return MNL_CB_OK;
}

}  // namespace

// Checks the lengths in a received buffer: each message must cover at least its own header and end
// within the n bytes. Fewer bytes at the end than a header needs are let pass, and so is an empty
// buffer.
bool WholeMessages(const std::uint8_t* buf, std::size_t n) {
    std::size_t at = 0;
    while (n - at >= sizeof(nlmsghdr)) {
        std::uint32_t length = 0;
        // Copied out because buf is a plain byte pointer with no promise of alignment.
        std::memcpy(&length, buf + at + offsetof(nlmsghdr, nlmsg_len), sizeof length);
        // The lower bound also keeps the walk moving: a length of 0 would leave at where it is for
        // ever.
        if (length < sizeof(nlmsghdr) || length > n - at) return false;
        // The last message may come without padding. With n = 37 and a length of 37, the aligned
        // step of 40 is limited to 37, so that n - at ends at 0 instead of wrapping round.
        at += std::min<std::size_t>(MNL_ALIGN(static_cast<std::size_t>(length)), n - at);
    }
    return true;
}

bool ParseLink(const nlmsghdr* nlh, LinkInfo& out) {
    // Reset before the length check, so that nothing of an earlier message stays in out, even when
    // the result is false.
    out = LinkInfo{};
    if (nlh->nlmsg_len < mnl_nlmsg_size(sizeof(ifinfomsg))) return false;
    const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
    out.index = static_cast<std::uint32_t>(ifi->ifi_index);
    out.arphrd = ifi->ifi_type;
    out.flags = ifi->ifi_flags;
    // Stands when the message has no IFLA_OPERSTATE; OperStatus then decides by the flags.
    out.operstate = IF_OPER_UNKNOWN;
    mnl_attr_parse(nlh, sizeof(ifinfomsg), LinkAttr, &out);
    return true;
}

// False means no usable 64-bit counters. index is set all the same once the fixed header is there,
// while a shorter message leaves it untouched.
bool ParseStats(const nlmsghdr* nlh, std::uint32_t& index, Counters& out) {
    if (nlh->nlmsg_len < mnl_nlmsg_size(sizeof(if_stats_msg))) return false;
    const auto* ifsm = static_cast<const if_stats_msg*>(mnl_nlmsg_get_payload(nlh));
    index = ifsm->ifindex;
    StatsParse parse{&out};
    mnl_attr_parse(nlh, sizeof(if_stats_msg), StatsAttr, &parse);
    return parse.ok;
}

namespace {

using namespace ifcode;

struct KindWords {
    std::string_view kind;
    std::string_view words;
};

// What a person calls the kinds of virtual link the kernel names.
constexpr KindWords kKinds[] = {
    {"veth", "veth (virtual Ethernet pair)"},
    {"bridge", "bridge"},
    {"bond", "bond"},
    {"team", "team"},
    {"vlan", "VLAN"},
    {"macvlan", "macvlan"},
    {"macvtap", "macvtap"},
    {"ipvlan", "ipvlan"},
    {"ipvtap", "ipvtap"},
    {"vxlan", "VXLAN tunnel"},
    {"geneve", "Geneve tunnel"},
    {"wireguard", "WireGuard tunnel"},
    {"ipip", "IP-in-IP tunnel"},
    {"sit", "SIT tunnel (IPv6 in IPv4)"},
    {"gre", "GRE tunnel"},
    {"gretap", "GRE tap"},
    {"ip6gre", "IPv6 GRE tunnel"},
    {"ip6gretap", "IPv6 GRE tap"},
    {"ip6tnl", "IPv6 tunnel"},
    {"vti", "VTI tunnel"},
    {"vti6", "VTI6 tunnel"},
    {"xfrm", "XFRM interface"},
    {"dummy", "dummy"},
    {"ifb", "ifb (intermediate functional block)"},
    {"vrf", "VRF"},
    {"macsec", "MACsec"},
    {"netdevsim", "netdevsim"},
    {"can", "CAN bus"},
    {"vcan", "virtual CAN bus"},
    {"vxcan", "virtual CAN tunnel"},
    {"hsr", "HSR"},
    {"ppp", "PPP"},
};

// The last resort of Description, for links without a hardware name or kind. wireless makes a
// difference for ARPHRD_ETHER alone.
std::string_view ArphrdWords(std::uint16_t arphrd, bool wireless) {
    switch (arphrd) {
        case ARPHRD_ETHER:
            return wireless ? "wireless Ethernet" : "Ethernet";
        case ARPHRD_LOOPBACK:
            return "loopback";
        case ARPHRD_PPP:
            return "PPP";
        case ARPHRD_SLIP:
        case ARPHRD_CSLIP:
        case ARPHRD_SLIP6:
        case ARPHRD_CSLIP6:
            return "SLIP";
        case ARPHRD_IEEE802_TR:
            return "token ring";
        case ARPHRD_FDDI:
            return "FDDI";
        case ARPHRD_TUNNEL:
        case ARPHRD_TUNNEL6:
        case ARPHRD_SIT:
        case ARPHRD_IPGRE:
        case ARPHRD_IP6GRE:
            return "tunnel";
        case ARPHRD_NONE:
            return "layer 3 tunnel";
        case ARPHRD_INFINIBAND:
            return "InfiniBand";
        case ARPHRD_CAN:
            return "CAN bus";
        case ARPHRD_IEEE80211_RADIOTAP:
            return "wireless monitor";
        case ARPHRD_RAWIP:
            return "raw IP";
        default:
            return "network interface";
    }
}

}  // namespace

// Goes by the link type and not by the kind: a bridge with ARPHRD_ETHER is Ethernet here, though
// Description calls it a bridge.
std::uint32_t IfType(const LinkInfo& link, bool wireless) {
    switch (link.arphrd) {
        case ARPHRD_ETHER:
            return wireless ? kTypeIeee80211 : kTypeEthernet;
        case ARPHRD_LOOPBACK:
            return kTypeLoopback;
        case ARPHRD_PPP:
            return kTypePpp;
        case ARPHRD_SLIP:
        case ARPHRD_CSLIP:
        case ARPHRD_SLIP6:
        case ARPHRD_CSLIP6:
            return kTypeSlip;
        case ARPHRD_IEEE802_TR:
            return kTypeTokenRing;
        case ARPHRD_FDDI:
            return kTypeFddi;
        case ARPHRD_TUNNEL:
        case ARPHRD_TUNNEL6:
        case ARPHRD_SIT:
        case ARPHRD_IPGRE:
        case ARPHRD_IP6GRE:
        case ARPHRD_NONE:  // tun in L3 mode, wireguard, xfrm
            return kTypeTunnel;
        default:
            return kTypeOther;
    }
}

std::uint32_t OperStatus(std::uint32_t flags, std::uint8_t operstate) {
    // A link that is administratively down is non-operational whatever its operstate says.
    if (!(flags & IFF_UP)) return kOperNonOperational;
    switch (operstate) {
        case IF_OPER_UP:
            return kOperOperational;
        case IF_OPER_UNKNOWN:
            // Drivers that never report carrier (loopback, many tun) say UNKNOWN.
            return (flags & (IFF_RUNNING | IFF_LOWER_UP)) ? kOperOperational : kOperDisconnected;
        case IF_OPER_DORMANT:
            return kOperConnecting;
        case IF_OPER_NOTPRESENT:
            return kOperUnreachable;
        default:  // DOWN, LOWERLAYERDOWN, TESTING
            return kOperDisconnected;
    }
}

std::uint32_t SpeedBps(std::uint32_t mbps) {
    if (mbps == 0 || mbps == 0xFFFFFFFFu) return 0;  // SPEED_UNKNOWN
    // Multiplied in 64 bits, then held to the field's 32: 1000 Mb/s gives 1000000000, while 10000
    // Mb/s would be 10000000000 and becomes 4294967295. The highest speed that fits is 4294 Mb/s.
    const std::uint64_t bps = static_cast<std::uint64_t>(mbps) * 1000000u;
    return bps > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bps);
}

// Builds texts such as "eth0: Ethernet". The most specific source wins: hardware name, loopback,
// tun or tap, the kind, and last the link type.
std::string Description(const LinkInfo& link, bool wireless, std::string_view hardware) {
    std::string what;
    if (!hardware.empty()) {
        what = hardware;
    } else if (link.arphrd == ARPHRD_LOOPBACK) {
        what = "loopback";
    } else if (link.kind == "tun") {
        // tuntap names one kind for both modes; the link type tells them apart.
        what = link.arphrd == ARPHRD_ETHER ? "tap (virtual Ethernet)" : "tun (layer 3 tunnel)";
    } else if (!link.kind.empty()) {
        // A kind that the table does not list is shown as the kernel spells it.
        what = link.kind;
        for (const auto& k : kKinds)
            if (k.kind == link.kind) what = k.words;
    } else {
        what = ArphrdWords(link.arphrd, wireless);
    }
    const std::u16string name = NameText(link);
    // Names without direction controls or right-to-left letters get no invisible characters around
    // them.
    if (!SetsDirection(name)) return ToUtf8(name) + ": " + what;
    // Isolated (FSI ... PDI), so that the name's direction stays inside it; a
    // PDI of the name's own that would end the isolate early ends an extra
    // one, and the isolates the name leaves open are closed as well.
    std::size_t open = 0, unmatched = 0;
    // For a name of a PDI followed by an LRI, unmatched and open both end at 1, so two FSI go
    // before it and two PDI after. The name's PDI closes the inner FSI, the first added PDI its
    // LRI, and the second the outer FSI.
    for (char16_t c : name) {
        if (c == kFsi || c == kLri || c == kRli) {
            ++open;
        } else if (c == kPdi) {
            if (open > 0) {
                --open;
            } else {
                ++unmatched;
            }
        }
    }
    std::string text;
    for (std::size_t k = 0; k < 1 + unmatched; ++k) text += kFsiUtf8;
    text += ToUtf8(name);
    for (std::size_t k = 0; k < 1 + open; ++k) text += kPdiUtf8;
    return text + ": " + what;
}

std::u16string NameText(const LinkInfo& link) {
    return ToU16(link.name);
}

bool SetsDirection(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a surrogate pair into one code point: D83A DD00 becomes 0x10000 + 0xE800 + 0x100 =
        // 0x1E900, which lies in the last range below. A surrogate without its partner keeps its
        // own value, which none of the ranges holds.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Marks, embeddings, overrides and isolates count even among Latin letters, since they
        // change the order of what is shown.
        const bool control = c == 0x061C || c == 0x200E || c == 0x200F ||
                             (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        // Hebrew, Arabic, Syriac, Thaana, N'Ko and their neighbours, their
        // presentation forms, and the right-to-left scripts beyond the BMP.
        const bool rightToLeft = (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
                                 (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10800 && c <= 0x10FFF) ||
                                 (c >= 0x1E800 && c <= 0x1EFFF);
        if (control || rightToLeft) return true;
    }
    return false;
}

// Writes everything in the row but the counters and lastChange, so it can run on a row already in
// use. Speed, type, status and description come ready-made in f.
void FillStaticFields(iftable::Row& row, const LinkInfo& link, const StaticFields& f) {
    // The last unit stays NUL.
    row.name = NameText(link).substr(0, kNameUnits - 1);
    row.index = link.index;
    row.type = f.type;
    row.mtu = link.mtu;
    row.speed = f.speed;

    // Cleared first, so that a shorter address leaves no bytes of the one before it; the
    // description below is treated likewise.
    row.physAddr.fill(0);
    std::size_t addrLen = std::min(link.addressLen, kPhysAddrSize);
    // The kernel gives loopback an address of zeros; the row shows none.
    if (link.arphrd == ARPHRD_LOOPBACK) addrLen = 0;
    std::copy_n(link.address.begin(), addrLen, row.physAddr.begin());
    row.physAddrLen = static_cast<std::uint32_t>(addrLen);

    row.adminStatus = (link.flags & IFF_UP) ? kAdminUp : kAdminDown;
    row.operStatus = f.operStatus;
    row.outQLen = 0;  // no cheap source for it; never txqueuelen

    // The limit counts encoded bytes, not characters; the cache has its encoder keep to the same
    // size.
    const std::size_t descrLen = std::min(f.descr.size(), kDescrSize);
    row.descr.fill(0);
    std::copy_n(f.descr.begin(), descrLen, row.descr.begin());
    row.descrLen = static_cast<std::uint32_t>(descrLen);
}

// Returns whether a field of the row took a new value, which tells the cache whether the bytes
// need writing again. Unicast is what remains of the received packets without multicast: 100 with
// 30 multicast give 70, and 0 if multicast is ahead, where a subtraction would wrap.
bool FillCounters(iftable::Row& row, const Counters& c) {
    // Keeps the low 32 bits, so the row's counters wrap: 4294967301 is shown as 5.
    auto low = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };
    bool changed = false;
    auto set = [&changed](std::uint32_t& field, std::uint32_t v) {
        // Compares after the cut to 32 bits and gathers with |=, so that a later equal field does
        // not undo an earlier change.
        changed |= field != v;
        field = v;
    };
    set(row.inOctets, low(c.rxBytes));
    set(row.inUcastPkts, low(c.rxPackets > c.multicast ? c.rxPackets - c.multicast : 0));
    set(row.inNUcastPkts, low(c.multicast));
    set(row.inDiscards, low(c.rxDropped));
    set(row.inErrors, low(c.rxErrors));
    set(row.inUnknownProtos, low(c.rxNohandler));
    set(row.outOctets, low(c.txBytes));
    set(row.outUcastPkts, low(c.txPackets));
    set(row.outNUcastPkts, 0);
    set(row.outDiscards, low(c.txDropped));
    set(row.outErrors, low(c.txErrors));
    return changed;
}

}  // namespace qm::lnx::detail
