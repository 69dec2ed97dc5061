#include "LinkCache.h"

#include <libudev.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "LocaleText.h"

namespace qm::lnx::detail {

namespace {

std::uint32_t UptimeCentiseconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const std::uint64_t cs = static_cast<std::uint64_t>(ts.tv_sec) * 100u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 10000000u;
    return static_cast<std::uint32_t>(cs);
}

}  // namespace

LinkCache::LinkCache(std::string speedFamily)
    : m_udev(udev_new()), m_speedDump(std::move(speedFamily)) {}

LinkCache::~LinkCache() {
    if (m_ioctlFd >= 0) close(m_ioctlFd);
    if (m_udev != nullptr) udev_unref(m_udev);
}

void LinkCache::OpenSpeedSocket() {
    if (m_ioctlFd < 0) m_ioctlFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

std::size_t LinkCache::Find(std::uint32_t index) {
    // Dumps come in ascending index on current kernels: try the next one first.
    if (cursor < links.size() && links[cursor].info.index == index) return cursor;
    auto it = std::lower_bound(links.begin(), links.end(), index,
                               [](const Link& l, std::uint32_t i) { return l.info.index < i; });
    if (it != links.end() && it->info.index == index) return cursor = it - links.begin();
    return links.size();
}

void LinkCache::Rebuild(Link& l, bool facts) {
    if (facts) {
        l.hardware = LookUpHardware(m_udev, l.info);
        // Only a link that carries traffic has a speed: the drivers of virtual
        // links name one even while down or without carrier, sysfs none. It
        // is asked once the read has heard of every link.
        l.speedPending = l.fields.operStatus == kOperOperational;
        l.fields.speed = 0;
        if (l.speedPending) ++m_pendingAtMost;
        if (l.speedPending && m_fresh.size() < kFreshKept) m_fresh.push_back(l.info.index);
    }
    l.fields.type = IfType(l.info, l.hardware.wireless);
    l.fields.descr = posix::detail::EncodeForLocale(
        Description(l.info, l.hardware.wireless, l.hardware.name), iftable::kDescrSize);
    FillStaticFields(l.row, l.info, l.fields);
    l.row.lastChange = l.lastChange;
    l.Store();
}

std::size_t LinkCache::Upsert(const LinkInfo& info) {
    const std::uint32_t oper = OperStatus(info.flags, info.operstate);
    std::size_t pos = Find(info.index);
    if (pos == links.size()) {
        auto it = std::lower_bound(links.begin(), links.end(), info.index,
                                   [](const Link& l, std::uint32_t i) { return l.info.index < i; });
        pos = static_cast<std::size_t>(it - links.begin());
        // Made in place: a link is nearly 2 KiB.
        Link& fresh = *links.emplace(it);
        fresh.info = info;
        fresh.info.hasCounters = false;
        fresh.fields.operStatus = oper;
        // Links there before our first look changed state at no time we know of.
        fresh.lastChange = loaded ? UptimeCentiseconds() : 0;
        Rebuild(fresh, true);
        if (info.hasCounters) links[pos].Count(info.counters);
        if (info.hasCounters && FillCounters(links[pos].row, info.counters)) links[pos].Store();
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

void LinkCache::Remove(std::uint32_t index) {
    const std::size_t pos = Find(index);
    if (pos < links.size()) links.erase(links.begin() + static_cast<std::ptrdiff_t>(pos));
}

void LinkCache::SetSpeed(Link& l, std::uint32_t mbps) {
    if (l.speedPending && m_pendingAtMost > 0) --m_pendingAtMost;
    l.speedPending = false;
    l.fields.speed = SpeedBps(mbps);
    l.row.speed = l.fields.speed;
    // The rest of the row stands.
    iftable::WriteU32(l.bytes.data() + iftable::kSpeedOffset, l.row.speed);
    l.changed = true;
}

void LinkCache::AskPendingSpeeds() {
    const auto pending =
        m_pendingAtMost == 0
            ? 0
            : static_cast<std::size_t>(std::count_if(links.begin(), links.end(),
                                                     [](const Link& l) { return l.speedPending; }));
    m_pendingAtMost = pending;
    if (pending == 0) {
        m_fresh.clear();
        return;
    }
    if (pending >= kSpeedDumpFrom && !m_speedDump.Absent()) {
        // Whatever came before a failure is the kernel's word all the same.
        if (m_speedDump.Dump(m_dumped)) ++speedDumps;
        cursor = 0;
        for (const DumpedSpeed& s : m_dumped) {
            const std::size_t pos = Find(s.index);
            if (pos < links.size() && links[pos].speedPending) SetSpeed(links[pos], s.mbps);
        }
        cursor = 0;
    }
    auto ask = [this](Link& l) {
        if (speedBudget == 0 || !l.speedPending) return;
        --speedBudget;
        ++speedAsks;
        SetSpeed(l, AskSpeedMbps(m_ioctlFd, l.info.name));
    };
    // Links that came or changed in this read go first, in the order the
    // kernel told of them; then those that earlier reads had no budget for.
    for (const std::uint32_t index : m_fresh)
        if (const std::size_t pos = Find(index); pos < links.size()) ask(links[pos]);
    m_fresh.clear();
    cursor = 0;
    for (Link& l : links) ask(l);
}

}  // namespace qm::lnx::detail
