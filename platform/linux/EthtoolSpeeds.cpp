/*
 * Fetches the speeds of many links in one generic-netlink dump and keeps an index and a speed from
 * each usable message. The dump must be addressed to the family's number, so Open first looks that
 * up by name; Dump then sends its request and ParseLinkModes turns each answer into an entry.
 * Requests are built in m_buf, which Exchange is handed along with them, and each takes the next
 * m_seq. When Exchange fails, errno decides whether the family counts as absent for good or a
 * later call may try again.
 */
#include "EthtoolSpeeds.h"

#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>
#include <sys/socket.h>

#include <cerrno>

#include "NetlinkChannel.h"

namespace qm::lnx::detail {

namespace {

// Dumps that links changed under before the last one is taken as it is.
constexpr int kDumpAttempts = 3;

// The last attribute of this type among the len bytes at first.
const nlattr* FindIn(const void* first, std::size_t len, std::uint16_t type) {
    const nlattr* found = nullptr;
    int left = static_cast<int>(len);
    for (auto* attr = static_cast<const nlattr*>(first); mnl_attr_ok(attr, left);
         attr = mnl_attr_next(attr)) {
        // left is signed for a reason: a last attribute may lack its padding. With 7 bytes left
        // and an nla_len of 7, the aligned step is 8 and left becomes -1, which mnl_attr_ok takes
        // as the end.
        left -= static_cast<int>(MNL_ALIGN(attr->nla_len));
        if (mnl_attr_get_type(attr) == type) found = attr;
    }
    return found;
}

const nlattr* FindAttr(const nlmsghdr* nlh, std::size_t extra, std::uint16_t type) {
    const auto* start = static_cast<const std::uint8_t*>(mnl_nlmsg_get_payload_offset(nlh, extra));
    const auto* end = static_cast<const std::uint8_t*>(mnl_nlmsg_get_payload_tail(nlh));
    // A message that ends with its extra header has no attributes; the comparison keeps end -
    // start from turning into a huge unsigned length.
    return start < end ? FindIn(start, static_cast<std::size_t>(end - start), type) : nullptr;
}

const nlattr* FindNested(const nlattr* nest, std::uint16_t type) {
    return FindIn(mnl_attr_get_payload(nest), mnl_attr_get_payload_len(nest), type);
}

// Starts a request in buf, overwriting what was there. Attributes put afterwards land behind the
// generic header, because both libmnl calls keep nlmsg_len up to date. The sequence number is not
// set here: callers give theirs to Exchange.
nlmsghdr* PutGenlHeader(std::uint8_t* buf, std::uint16_t type, std::uint16_t flags,
                        std::uint8_t cmd, std::uint8_t version) {
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = type;
    nlh->nlmsg_flags = flags;
    auto* genl = static_cast<genlmsghdr*>(mnl_nlmsg_put_extra_header(nlh, sizeof(genlmsghdr)));
    genl->cmd = cmd;
    genl->version = version;
    return nlh;
}

struct Collect {
    std::uint16_t family;
    std::vector<DumpedSpeed>* out;
};

// The family's answer is one message, with no end of dump after it.
int OnFamily(const nlmsghdr* nlh, void* data) {
    // The result can be dropped: Open starts with id at 0 and reads a remaining 0 as no family.
    ParseFamilyId(nlh, *static_cast<std::uint16_t*>(data));
    return MNL_CB_STOP;
}

int OnLinkModes(const nlmsghdr* nlh, void* data) {
    auto& c = *static_cast<Collect*>(data);
    DumpedSpeed s;
    // Messages of another type and links without a speed are passed over; the dump goes on to its
    // end either way.
    if (nlh->nlmsg_type == c.family && ParseLinkModes(nlh, s)) c.out->push_back(s);
    return MNL_CB_OK;
}

}  // namespace

bool ParseFamilyId(const nlmsghdr* nlh, std::uint16_t& id) {
    if (nlh->nlmsg_type != GENL_ID_CTRL || nlh->nlmsg_len < mnl_nlmsg_size(sizeof(genlmsghdr)))
        return false;
    const nlattr* attr = FindAttr(nlh, sizeof(genlmsghdr), CTRL_ATTR_FAMILY_ID);
    if (attr == nullptr || mnl_attr_validate(attr, MNL_TYPE_U16) < 0) return false;
    id = mnl_attr_get_u16(attr);
    // 0 is refused because m_family uses it for a number not yet learned.
    return id != 0;
}

bool ParseLinkModes(const nlmsghdr* nlh, DumpedSpeed& out) {
    // The generic header may be read only if the message holds it: 16 bytes of netlink header and
    // 4 of its own, so at least 20.
    if (nlh->nlmsg_len < mnl_nlmsg_size(sizeof(genlmsghdr))) return false;
    const auto* genl = static_cast<const genlmsghdr*>(mnl_nlmsg_get_payload(nlh));
    if (genl->cmd != ETHTOOL_MSG_LINKMODES_GET_REPLY) return false;
    const nlattr* header = FindAttr(nlh, sizeof(genlmsghdr), ETHTOOL_A_LINKMODES_HEADER);
    const nlattr* speed = FindAttr(nlh, sizeof(genlmsghdr), ETHTOOL_A_LINKMODES_SPEED);
    if (header == nullptr || speed == nullptr || mnl_attr_validate(header, MNL_TYPE_NESTED) < 0 ||
        mnl_attr_validate(speed, MNL_TYPE_U32) < 0)
        return false;
    const nlattr* index = FindNested(header, ETHTOOL_A_HEADER_DEV_INDEX);
    if (index == nullptr || mnl_attr_validate(index, MNL_TYPE_U32) < 0) return false;
    out.index = mnl_attr_get_u32(index);
    out.mbps = mnl_attr_get_u32(speed);
    // Kernel link indexes start at 1. By now out is already written, so a caller must go by the
    // result, as OnLinkModes does.
    return out.index != 0;
}

EthtoolSpeeds::~EthtoolSpeeds() {
    Close();
}

void EthtoolSpeeds::Close() {
    if (m_socket != nullptr) mnl_socket_close(m_socket);
    m_socket = nullptr;
}

bool EthtoolSpeeds::Open() {
    if (m_socket != nullptr) return true;
    m_socket = mnl_socket_open2(NETLINK_GENERIC, SOCK_CLOEXEC);
    if (m_socket == nullptr) return false;
    if (mnl_socket_bind(m_socket, 0, MNL_SOCKET_AUTOPID) < 0) {
        Close();
        return false;
    }
    // The family's number outlives a closed socket: after a failed dump only the socket is made
    // anew.
    if (m_family != 0) return true;
    nlmsghdr* nlh = PutGenlHeader(m_buf.data(), GENL_ID_CTRL, NLM_F_REQUEST, CTRL_CMD_GETFAMILY, 1);
    mnl_attr_put_strz(nlh, CTRL_ATTR_FAMILY_NAME, m_familyName.c_str());
    bool interrupted = false;
    std::uint16_t id = 0;
    const bool answered = Exchange(m_socket, m_buf, ++m_seq, nlh, OnFamily, &id, interrupted);
    if (answered && id != 0) {
        m_family = id;
        return true;
    }
    // ENOENT: a kernel built without it; nothing to ask again.
    if (answered || errno == ENOENT) m_absent = true;
    // Closing comes after the look at errno, which it could overwrite.
    Close();
    return false;
}

bool EthtoolSpeeds::Dump(std::vector<DumpedSpeed>& out) {
    // Cleared before the early return too, so that a refused call leaves no speeds of an earlier
    // one.
    out.clear();
    if (m_absent || !Open()) return false;
    for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
        // Drops what an interrupted attempt collected; otherwise links would be listed twice.
        out.clear();
        nlmsghdr* nlh = PutGenlHeader(m_buf.data(), m_family, NLM_F_REQUEST | NLM_F_DUMP,
                                      ETHTOOL_MSG_LINKMODES_GET, ETHTOOL_GENL_VERSION);
        // Compact bit sets: the answer's mode masks are what we least need.
        nlattr* header = mnl_attr_nest_start(nlh, ETHTOOL_A_LINKMODES_HEADER);
        mnl_attr_put_u32(nlh, ETHTOOL_A_HEADER_FLAGS, ETHTOOL_FLAG_COMPACT_BITSETS);
        mnl_attr_nest_end(nlh, header);
        Collect collect{m_family, &out};
        bool interrupted = false;
        if (!Exchange(m_socket, m_buf, ++m_seq, nlh, OnLinkModes, &collect, interrupted)) {
            // A kernel whose family has no link-mode dump.
            if (errno == EOPNOTSUPP || errno == EINVAL) m_absent = true;
            // No stale answer may meet the next request.
            Close();
            return false;
        }
        if (!interrupted) return true;
    }
    return true;
}

}  // namespace qm::lnx::detail
