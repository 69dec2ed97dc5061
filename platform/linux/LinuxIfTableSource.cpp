#include <libmnl/libmnl.h>
#include <libudev.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Hardware.h"
#include "IfTableRow.h"
#include "LinkRows.h"
#include "LinuxPlatform.h"
#include "LocaleText.h"

namespace qm::lnx {

using namespace iftable;
using detail::Counters;
using detail::LinkInfo;

namespace {

constexpr std::uint32_t kErrorInvalidParameter = 87;
// Past this many links unknown to the cache, one full dump beats single asks.
constexpr std::size_t kSingleAskLimit = 16;
constexpr int kDumpAttempts = 3;
// Overflow reports in a row on the notification socket before it is replaced:
// a kernel that reports nothing else would keep the drain spinning.
constexpr int kOverflowsInARow = 4;

std::uint32_t UptimeCentiseconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const std::uint64_t cs = static_cast<std::uint64_t>(ts.tv_sec) * 100u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 10000000u;
    return static_cast<std::uint32_t>(cs);
}

struct Link {
    LinkInfo info;  // as last described by the kernel (without counters)
    std::uint32_t lastChange = 0;
    std::uint64_t listed = 0;   // generation of the last full dump that had it
    std::uint64_t counted = 0;  // generation of the last stats dump that had it
    bool speedPending = false;  // carries traffic; its driver not asked yet
    detail::StaticFields fields;
    detail::Hardware hardware;
    iftable::Row row;
    // The kernel's own 64-bit byte counters, of which the row holds the low halves.
    std::uint64_t rxBytes = 0, txBytes = 0;
    void Count(const Counters& c) {
        rxBytes = c.rxBytes;
        txBytes = c.txBytes;
    }
    // The row's bytes, written again only when a field changed: a read copies them.
    std::array<std::uint8_t, kRowSize> bytes{};
    void Store() { iftable::WriteRow(row, bytes.data()); }
    // After new counters alone: most reads change nothing else of a row.
    void StoreCounters() { iftable::WriteCounters(row, bytes.data()); }
};

void CloseSocket(mnl_socket*& s) {
    if (s != nullptr) mnl_socket_close(s);
    s = nullptr;
}

}  // namespace

struct LinuxIfTableSource::Impl {
    SourceOptions options;
    mnl_socket* query = nullptr;
    mnl_socket* events = nullptr;
    int ioctlFd = -1;
    udev* udevContext = nullptr;
    std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(64 * 1024);
    std::vector<Link> links;  // ascending index
    std::vector<std::pair<std::uint32_t, Counters>> unknown;
    std::size_t cursor = 0;
    std::uint32_t seq = 0;
    std::uint64_t generation = 0;
    std::uint64_t statsGeneration = 0;
    std::uint64_t fullDumps = 0;
    bool loaded = false;
    bool resync = true;
    bool snapshotReady = false;
    // The size query answered from the snapshot; its fill takes the same one.
    bool sized = false;
    std::chrono::steady_clock::time_point snapshotAt{};
    std::uint64_t statsDumps = 0;
    // The full dump under way carries the counters (the refresh then needs no
    // counter dump of its own).
    bool countersInDump = false;
    // The last request's answer was a dump that links changed under
    // (NLM_F_DUMP_INTR): it may have passed over some of them.
    bool interrupted = false;
    // The last counter dump saw every link; one that links changed under
    // cannot tell that a link it passed over is gone.
    bool statsComplete = true;
    std::size_t speedBudget = 0;
    std::string lastError;
    // The last read failed because no netlink socket could be had at all.
    bool noSocket = false;

    explicit Impl(SourceOptions o) : options(o) { udevContext = udev_new(); }
    ~Impl() {
        CloseSocket(query);
        CloseSocket(events);
        if (ioctlFd >= 0) close(ioctlFd);
        if (udevContext != nullptr) udev_unref(udevContext);
    }

    bool Open() {
        if (query == nullptr) {
            query = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
            if (query != nullptr && mnl_socket_bind(query, 0, MNL_SOCKET_AUTOPID) < 0)
                CloseSocket(query);
        }
        if (events == nullptr && query != nullptr) {
            events = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (events != nullptr) {
                const int want =
                    options.eventBufferBytes > 0 ? options.eventBufferBytes : 4 * 1024 * 1024;
                const int fd = mnl_socket_get_fd(events);
                // Room for a burst of container start-ups; FORCE is allowed to root only.
                if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want) < 0)
                    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &want, sizeof want);
                if (mnl_socket_bind(events, RTMGRP_LINK, MNL_SOCKET_AUTOPID) < 0)
                    CloseSocket(events);
                // Everything cached so far may have missed notifications.
                resync = true;
            }
        }
        if (query == nullptr || events == nullptr) {
            lastError = "cannot open netlink socket";
            noSocket = true;
            return false;
        }
        if (ioctlFd < 0) ioctlFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        return true;
    }

    std::size_t Find(std::uint32_t index) {
        // Dumps come in ascending index on current kernels: try the next one first.
        if (cursor < links.size() && links[cursor].info.index == index) return cursor;
        auto it = std::lower_bound(links.begin(), links.end(), index,
                                   [](const Link& l, std::uint32_t i) { return l.info.index < i; });
        if (it != links.end() && it->info.index == index) return cursor = it - links.begin();
        return links.size();
    }

    void Rebuild(Link& l, bool facts) {
        if (facts) {
            l.hardware = detail::LookUpHardware(udevContext, l.info);
            // Only a link that carries traffic has a speed: the drivers of virtual
            // links name one even while down or without carrier, sysfs none.
            l.speedPending = l.fields.operStatus == detail::kOperOperational;
            l.fields.speed = 0;
            if (l.speedPending && speedBudget > 0) AskSpeed(l);
        }
        l.fields.type = detail::IfType(l.info, l.hardware.wireless);
        l.fields.descr = posix::detail::EncodeForLocale(
            detail::Description(l.info, l.hardware.wireless, l.hardware.name), kDescrSize);
        detail::FillStaticFields(l.row, l.info, l.fields);
        l.row.lastChange = l.lastChange;
        l.Store();
    }

    // A link as the kernel describes it now; returns its position.
    std::size_t Upsert(const LinkInfo& info) {
        const std::uint32_t oper = detail::OperStatus(info.flags, info.operstate);
        std::size_t pos = Find(info.index);
        if (pos == links.size()) {
            auto it =
                std::lower_bound(links.begin(), links.end(), info.index,
                                 [](const Link& l, std::uint32_t i) { return l.info.index < i; });
            pos = static_cast<std::size_t>(it - links.begin());
            Link fresh;
            fresh.info = info;
            fresh.info.hasCounters = false;
            fresh.fields.operStatus = oper;
            // Links there before our first look changed state at no time we know of.
            fresh.lastChange = loaded ? UptimeCentiseconds() : 0;
            links.insert(it, std::move(fresh));
            Rebuild(links[pos], true);
            if (info.hasCounters) links[pos].Count(info.counters);
            if (info.hasCounters && detail::FillCounters(links[pos].row, info.counters))
                links[pos].Store();
            return pos;
        }
        Link& l = links[pos];
        const bool changed = l.info.name != info.name || l.info.flags != info.flags ||
                             l.info.operstate != info.operstate || l.info.kind != info.kind ||
                             l.info.arphrd != info.arphrd;
        if (!changed && l.info.mtu == info.mtu && l.info.addressLen == info.addressLen &&
            l.info.address == info.address)
            return pos;
        if (oper != l.fields.operStatus) {
            l.fields.operStatus = oper;
            l.lastChange = UptimeCentiseconds();
        }
        l.info = info;
        l.info.hasCounters = false;
        Rebuild(l, changed);
        return pos;
    }

    void Remove(std::uint32_t index) {
        const std::size_t pos = Find(index);
        if (pos < links.size()) links.erase(links.begin() + static_cast<std::ptrdiff_t>(pos));
    }

    void AskSpeed(Link& l) {
        --speedBudget;
        l.speedPending = false;
        l.fields.speed = detail::SpeedBps(detail::AskSpeedMbps(ioctlFd, l.info.name));
    }

    // The speeds that earlier reads had no budget for.
    void AskPendingSpeeds() {
        for (Link& l : links) {
            if (speedBudget == 0) return;
            if (!l.speedPending) continue;
            AskSpeed(l);
            Rebuild(l, false);
        }
    }

    // Applies queued link notifications; a lost one (ENOBUFS) asks for a full dump.
    void Drain() {
        const int fd = mnl_socket_get_fd(events);
        for (int overflows = 0;;) {
            const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                resync = true;  // ENOBUFS: the queue overflowed and we lost some
                if (errno != ENOBUFS) return;
                // Never anything but overflows: the next read starts a new socket.
                if (++overflows == kOverflowsInARow) {
                    CloseSocket(events);
                    return;
                }
                continue;
            }
            overflows = 0;
            if (n == 0) return;
            if (resync) continue;  // a full dump follows; skip what it will cover
            if (!detail::WholeMessages(buf.data(), static_cast<std::size_t>(n))) continue;
            if (mnl_cb_run(buf.data(), static_cast<std::size_t>(n), 0, 0, &Impl::OnEvent, this) < 0)
                resync = true;
        }
    }

    static int OnEvent(const nlmsghdr* nlh, void* data) {
        auto& self = *static_cast<Impl*>(data);
        if (nlh->nlmsg_type != RTM_NEWLINK && nlh->nlmsg_type != RTM_DELLINK) return MNL_CB_OK;
        LinkInfo info;
        if (!detail::ParseLink(nlh, info)) return MNL_CB_OK;
        // Bridge-port messages come on the same group; they say nothing of the link itself.
        const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
        if (ifi->ifi_family != AF_UNSPEC) return MNL_CB_OK;
        if (nlh->nlmsg_type == RTM_DELLINK) {
            self.Remove(info.index);
        } else if (info.hasName && info.hasMtu && !info.wirelessEvent) {
            self.Upsert(info);
        }
        return MNL_CB_OK;
    }

    // Sends a request on the query socket and runs cb over the answer. On any
    // failure the socket is replaced, so no stale answer can meet the next request.
    bool Request(nlmsghdr* nlh, mnl_cb_t cb) {
        interrupted = false;
        nlh->nlmsg_seq = ++seq;
        if (mnl_socket_sendto(query, nlh, nlh->nlmsg_len) < 0) return Fail();
        const unsigned portid = mnl_socket_get_portid(query);
        for (;;) {
            const ssize_t n = mnl_socket_recvfrom(query, buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return Fail();
            }
            // Not what the kernel writes: someone else's datagram.
            if (!detail::WholeMessages(buf.data(), static_cast<std::size_t>(n))) continue;
            TakeInterruption(static_cast<std::size_t>(n));
            const int r =
                mnl_cb_run(buf.data(), static_cast<std::size_t>(n), seq, portid, cb, this);
            if (r == MNL_CB_STOP) return true;
            if (r < 0) {
                const int err = errno;
                Fail();
                errno = err;
                return false;
            }
        }
    }
    // libmnl stops at a message flagged as interrupted; the answer is read to
    // its end instead and the flag kept, so the caller decides what to trust.
    void TakeInterruption(std::size_t length) {
        int left = static_cast<int>(length);
        for (auto* nlh = reinterpret_cast<nlmsghdr*>(buf.data()); mnl_nlmsg_ok(nlh, left);
             nlh = mnl_nlmsg_next(nlh, &left)) {
            if ((nlh->nlmsg_flags & NLM_F_DUMP_INTR) == 0) continue;
            nlh->nlmsg_flags &= ~NLM_F_DUMP_INTR;
            interrupted = true;
        }
    }

    bool Fail() {
        CloseSocket(query);
        query = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
        if (query != nullptr && mnl_socket_bind(query, 0, MNL_SOCKET_AUTOPID) < 0)
            CloseSocket(query);
        return false;
    }

    static int OnDumpedLink(const nlmsghdr* nlh, void* data) {
        auto& self = *static_cast<Impl*>(data);
        LinkInfo info;
        if (nlh->nlmsg_type != RTM_NEWLINK || !detail::ParseLink(nlh, info)) return MNL_CB_OK;
        const std::size_t pos = self.Upsert(info);
        Link& l = self.links[pos];
        l.listed = self.generation;
        if (self.countersInDump) {
            if (info.hasCounters && detail::FillCounters(l.row, info.counters)) l.StoreCounters();
            l.counted = self.statsGeneration;
        }
        return MNL_CB_OK;
    }

    nlmsghdr* LinkRequest(std::uint32_t index, bool withCounters = false) {
        nlmsghdr* nlh = mnl_nlmsg_put_header(buf.data());
        nlh->nlmsg_type = RTM_GETLINK;
        nlh->nlmsg_flags = NLM_F_REQUEST | (index == 0 ? NLM_F_DUMP : 0);
        auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)));
        ifi->ifi_family = AF_UNSPEC;
        ifi->ifi_index = static_cast<int>(index);
        // Counters come from the stats dump; spare the kernel the work where it can.
        if (!withCounters) mnl_attr_put_u32(nlh, IFLA_EXT_MASK, RTEXT_FILTER_SKIP_STATS);
        return nlh;
    }

    // With counters, the dump also stands for the refresh's counter dump;
    // whether it did is said by countersInDump afterwards.
    bool FullDump(bool withCounters = false) {
        for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
            if (query == nullptr && !Open()) return false;
            ++generation;
            if (withCounters) ++statsGeneration;
            countersInDump = withCounters;
            const bool answered = Request(LinkRequest(0, withCounters), &Impl::OnDumpedLink);
            countersInDump = false;
            if (!answered) continue;
            // Links keep changing on a busy host: the last try is taken as it
            // is, without dropping the links it did not list, and the next
            // read dumps again.
            if (interrupted && attempt + 1 < kDumpAttempts) continue;
            if (!interrupted) {
                const std::uint64_t g = generation;
                std::erase_if(links, [g](const Link& l) { return l.listed != g; });
            }
            cursor = 0;
            loaded = true;
            resync = interrupted;
            ++fullDumps;
            // A dump that links changed under may have passed some over: their
            // counters then come from a counter dump of their own.
            countersInDump = withCounters && !interrupted;
            if (countersInDump) ++statsDumps;
            return true;
        }
        lastError = "cannot dump links";
        return false;
    }

    static int OnStats(const nlmsghdr* nlh, void* data) {
        auto& self = *static_cast<Impl*>(data);
        std::uint32_t index = 0;
        Counters c;
        if (nlh->nlmsg_type != RTM_NEWSTATS || !detail::ParseStats(nlh, index, c)) return MNL_CB_OK;
        const std::size_t pos = self.Find(index);
        if (pos == self.links.size()) {
            self.unknown.emplace_back(index, c);
            return MNL_CB_OK;
        }
        self.links[pos].Count(c);
        if (detail::FillCounters(self.links[pos].row, c)) self.links[pos].StoreCounters();
        self.links[pos].counted = self.statsGeneration;
        if (++self.cursor >= self.links.size()) self.cursor = 0;
        return MNL_CB_OK;
    }

    bool StatsDump() {
        for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
            if (query == nullptr && !Open()) return false;
            ++statsGeneration;
            unknown.clear();
            cursor = 0;
            nlmsghdr* nlh = mnl_nlmsg_put_header(buf.data());
            nlh->nlmsg_type = RTM_GETSTATS;
            nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
            auto* ifsm =
                static_cast<if_stats_msg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(if_stats_msg)));
            ifsm->family = AF_UNSPEC;
            ifsm->filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
            if (Request(nlh, &Impl::OnStats)) {
                if (interrupted && attempt + 1 < kDumpAttempts) continue;
                statsComplete = !interrupted;
                ++statsDumps;
                return true;
            }
        }
        lastError = "cannot dump link statistics";
        return false;
    }

    static int OnAskedLink(const nlmsghdr* nlh, void* data) {
        auto& self = *static_cast<Impl*>(data);
        LinkInfo info;
        if (nlh->nlmsg_type == RTM_NEWLINK && detail::ParseLink(nlh, info)) {
            const std::size_t pos = self.Upsert(info);
            self.links[pos].counted = self.statsGeneration;
        }
        return MNL_CB_STOP;
    }

    // Links the stats dump showed that the cache does not know yet.
    bool AddUnknown() {
        if (unknown.empty()) return true;
        if (unknown.size() > kSingleAskLimit) {
            if (!FullDump()) return false;
        } else {
            for (const auto& [index, c] : unknown)
                // ENODEV: it went again; nothing to add.
                if (!Request(LinkRequest(index), &Impl::OnAskedLink) && query == nullptr && !Open())
                    return false;
        }
        for (const auto& [index, c] : unknown) {
            const std::size_t pos = Find(index);
            if (pos == links.size()) continue;
            links[pos].Count(c);
            if (detail::FillCounters(links[pos].row, c)) links[pos].Store();
            links[pos].counted = statsGeneration;
        }
        return true;
    }

    std::chrono::steady_clock::time_point Now() const {
        return options.clock ? options.clock() : std::chrono::steady_clock::now();
    }

    // Whether the last snapshot may answer a read now. Links that changed
    // since wait for the next snapshot too: the two reads of one refresh then
    // see one and the same table.
    bool Current() const { return snapshotReady && Now() - snapshotAt < kSnapshotLife; }

    // Without any socket the system has no table to give; any other failure
    // is this read's alone.
    std::uint32_t Failure() const { return noSocket ? kErrorNotSupported : kErrorGenFailure; }

    bool Refresh() {
        snapshotReady = false;
        speedBudget = options.speedsPerRead > 0 ? options.speedsPerRead : SIZE_MAX;
        lastError.clear();
        noSocket = false;
        if (!Open()) return false;
        Drain();
        // A full dump carries the counters too: one dump instead of two.
        if ((resync || !loaded) && !FullDump(true)) return false;
        if (countersInDump) {
            countersInDump = false;
            statsComplete = true;
        } else if (!StatsDump() || !AddUnknown()) {
            return false;
        }
        // Gone since the last notification we saw; a link an interrupted dump
        // passed over keeps its last counters until a later read.
        const std::uint64_t g = statsGeneration;
        if (statsComplete) {
            std::erase_if(links, [g](const Link& l) { return l.counted != g; });
        }
        AskPendingSpeeds();
        cursor = 0;
        // Aged from when it was ready: a dump slowed by a busy machine still
        // answers the refresh's second read.
        snapshotAt = Now();
        snapshotReady = true;
        return true;
    }
};

LinuxIfTableSource::LinuxIfTableSource(SourceOptions options)
    : m_impl(std::make_unique<Impl>(options)) {}

LinuxIfTableSource::~LinuxIfTableSource() = default;

std::uint32_t LinuxIfTableSource::GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                                             std::uint32_t) {
    if (pdwSize == nullptr) return kErrorInvalidParameter;
    Impl& d = *m_impl;
    // The size query reads the kernel, unless the snapshot is current, and
    // keeps the result for the fill that follows.
    if (pIfTable == nullptr) {
        d.sized = false;
        if (!d.Current() && !d.Refresh()) return d.Failure();
        d.sized = true;
    } else if (!(d.sized && d.snapshotReady) && !d.Current() && !d.Refresh()) {
        return d.Failure();
    }
    const std::size_t need = ImageSize(d.links.size());
    if (pIfTable == nullptr || *pdwSize < need) {
        *pdwSize = static_cast<std::uint32_t>(need);
        return kErrorInsufficientBuffer;
    }
    d.sized = false;
    WriteCount(pIfTable, static_cast<std::uint32_t>(d.links.size()));
    std::uint8_t* out = pIfTable + kRowsOffset;
    for (const Link& l : d.links) {
        std::memcpy(out, l.bytes.data(), kRowSize);
        out += kRowSize;
    }
    *pdwSize = static_cast<std::uint32_t>(need);
    return kNoError;
}

double LinuxIfTableSource::BootTime() const {
    timespec real{}, boot{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return static_cast<double>(real.tv_sec - boot.tv_sec) +
           static_cast<double>(real.tv_nsec - boot.tv_nsec) / 1e9;
}

const std::string& LinuxIfTableSource::LastError() const {
    return m_impl->lastError;
}

std::uint64_t LinuxIfTableSource::FullDumps() const {
    return m_impl->fullDumps;
}

std::vector<ByteCounters64> LinuxIfTableSource::ByteCounters() const {
    std::vector<ByteCounters64> counters;
    counters.reserve(m_impl->links.size());
    for (const Link& l : m_impl->links) counters.push_back({l.info.index, l.rxBytes, l.txBytes});
    return counters;
}

std::uint64_t LinuxIfTableSource::StatsDumps() const {
    return m_impl->statsDumps;
}

std::shared_ptr<IIfTableSource> MakeIfTableSource() {
    SourceOptions options;
    options.speedsPerRead = kSpeedsPerRead;
    return std::make_shared<LinuxIfTableSource>(std::move(options));
}

}  // namespace qm::lnx
