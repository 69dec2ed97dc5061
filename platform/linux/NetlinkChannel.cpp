#include "NetlinkChannel.h"

#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>

#include "LinkRows.h"

namespace qm::lnx::detail {

namespace {

// Overflow reports in a row on the notification socket before it is replaced:
// a kernel that reports nothing else would keep the drain spinning.
constexpr int kOverflowsInARow = 4;

void CloseSocket(mnl_socket*& s) {
    if (s != nullptr) mnl_socket_close(s);
    s = nullptr;
}

// Clears the interruption flags of the length bytes at buf; true when any was set.
bool TakeInterruption(std::uint8_t* buf, std::size_t length) {
    bool interrupted = false;
    int left = static_cast<int>(length);
    for (auto* nlh = reinterpret_cast<nlmsghdr*>(buf); mnl_nlmsg_ok(nlh, left);
         nlh = mnl_nlmsg_next(nlh, &left)) {
        if ((nlh->nlmsg_flags & NLM_F_DUMP_INTR) == 0) continue;
        nlh->nlmsg_flags &= ~NLM_F_DUMP_INTR;
        interrupted = true;
    }
    return interrupted;
}

}  // namespace

bool Exchange(mnl_socket* s, std::vector<std::uint8_t>& buf, std::uint32_t seq, nlmsghdr* nlh,
              mnl_cb_t cb, void* data, bool& interrupted) {
    interrupted = false;
    nlh->nlmsg_seq = seq;
    if (mnl_socket_sendto(s, nlh, nlh->nlmsg_len) < 0) return false;
    const unsigned portid = mnl_socket_get_portid(s);
    for (;;) {
        const ssize_t n = mnl_socket_recvfrom(s, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Not what the kernel writes: someone else's datagram.
        if (!WholeMessages(buf.data(), static_cast<std::size_t>(n))) continue;
        if (TakeInterruption(buf.data(), static_cast<std::size_t>(n))) interrupted = true;
        const int r = mnl_cb_run(buf.data(), static_cast<std::size_t>(n), seq, portid, cb, data);
        if (r == MNL_CB_STOP) return true;
        if (r < 0) return false;
    }
}

NetlinkChannel::~NetlinkChannel() {
    CloseSocket(m_query);
    CloseSocket(m_events);
}

bool NetlinkChannel::Open(int eventBufferBytes, bool& eventsRenewed) {
    if (m_query == nullptr) {
        m_query = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
        if (m_query != nullptr && mnl_socket_bind(m_query, 0, MNL_SOCKET_AUTOPID) < 0)
            CloseSocket(m_query);
    }
    if (m_events == nullptr && m_query != nullptr) {
        m_events = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (m_events != nullptr) {
            const int want = eventBufferBytes > 0 ? eventBufferBytes : 4 * 1024 * 1024;
            const int fd = mnl_socket_get_fd(m_events);
            // Room for a burst of container start-ups; FORCE is allowed to root only.
            if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want) < 0)
                setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &want, sizeof want);
            if (mnl_socket_bind(m_events, RTMGRP_LINK, MNL_SOCKET_AUTOPID) < 0)
                CloseSocket(m_events);
            eventsRenewed = true;
        }
    }
    return m_query != nullptr && m_events != nullptr;
}

void NetlinkChannel::Drain(bool& lost, mnl_cb_t cb, void* data) {
    const int fd = mnl_socket_get_fd(m_events);
    for (int overflows = 0;;) {
        const ssize_t n = recv(fd, m_buf.data(), m_buf.size(), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            lost = true;  // ENOBUFS: the queue overflowed and we lost some
            if (errno != ENOBUFS) return;
            // Never anything but overflows: the next read starts a new socket.
            if (++overflows == kOverflowsInARow) {
                CloseSocket(m_events);
                return;
            }
            continue;
        }
        overflows = 0;
        if (n == 0) return;
        if (lost) continue;  // a full dump follows; skip what it will cover
        if (!WholeMessages(m_buf.data(), static_cast<std::size_t>(n))) continue;
        if (mnl_cb_run(m_buf.data(), static_cast<std::size_t>(n), 0, 0, cb, data) < 0) lost = true;
    }
}

nlmsghdr* NetlinkChannel::LinkRequest(std::uint32_t index) {
    nlmsghdr* nlh = mnl_nlmsg_put_header(m_buf.data());
    nlh->nlmsg_type = RTM_GETLINK;
    nlh->nlmsg_flags = NLM_F_REQUEST | (index == 0 ? NLM_F_DUMP : 0);
    auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)));
    ifi->ifi_family = AF_UNSPEC;
    ifi->ifi_index = static_cast<int>(index);
    // Counters come from the stats dump; spare the kernel the work.
    mnl_attr_put_u32(nlh, IFLA_EXT_MASK, RTEXT_FILTER_SKIP_STATS);
    return nlh;
}

nlmsghdr* NetlinkChannel::StatsRequest() {
    nlmsghdr* nlh = mnl_nlmsg_put_header(m_buf.data());
    nlh->nlmsg_type = RTM_GETSTATS;
    nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    auto* ifsm = static_cast<if_stats_msg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(if_stats_msg)));
    ifsm->family = AF_UNSPEC;
    ifsm->filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    return nlh;
}

bool NetlinkChannel::Request(nlmsghdr* nlh, mnl_cb_t cb, void* data) {
    if (Exchange(m_query, m_buf, ++m_seq, nlh, cb, data, m_interrupted)) return true;
    const int err = errno;
    Fail();
    errno = err;
    return false;
}

bool NetlinkChannel::Fail() {
    CloseSocket(m_query);
    m_query = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
    if (m_query != nullptr && mnl_socket_bind(m_query, 0, MNL_SOCKET_AUTOPID) < 0)
        CloseSocket(m_query);
    return false;
}

}  // namespace qm::lnx::detail
