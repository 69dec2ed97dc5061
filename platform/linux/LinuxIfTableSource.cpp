#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "IfTableRow.h"
#include "LinkCache.h"
#include "LinkRows.h"
#include "LinuxPlatform.h"
#include "NetlinkChannel.h"

namespace qm::lnx {

using namespace iftable;
using detail::Counters;
using detail::Link;
using detail::LinkInfo;

namespace {

constexpr std::uint32_t kErrorInvalidParameter = 87;
// Past this many links unknown to the cache, one full dump beats single asks.
constexpr std::size_t kSingleAskLimit = 16;
constexpr int kDumpAttempts = 3;

}  // namespace

// The dumps that keep the link cache true to the kernel, and the snapshot
// that a read answers from.
struct LinuxIfTableSource::Impl {
    SourceOptions options;
    detail::NetlinkChannel channel;
    detail::LinkCache cache;
    std::vector<Link>& links = cache.links;
    std::vector<std::pair<std::uint32_t, Counters>> unknown;
    std::uint64_t generation = 0;
    std::uint64_t statsGeneration = 0;
    std::uint64_t fullDumps = 0;
    bool resync = true;
    bool snapshotReady = false;
    // The size query answered from the snapshot; its fill takes the same one.
    bool sized = false;
    std::chrono::steady_clock::time_point snapshotAt{};
    std::uint64_t statsDumps = 0;
    // The full dump under way fills an empty cache: its links, gathered.
    bool gathering = false;
    std::vector<LinkInfo> gathered;
    // The last counter dump saw every link; one that links changed under
    // cannot tell that a link it passed over is gone.
    bool statsComplete = true;
    // The snapshot's table image, which a fill copies out whole: its rows side
    // by side, each copied in again only when it changed, and the index of
    // each, so that a changed list of links makes it anew.
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(ImageSize(0));
    std::vector<std::uint32_t> imageIndexes;
    std::string lastError;
    // The last read failed because no netlink socket could be had at all.
    bool noSocket = false;

    explicit Impl(SourceOptions o) : options(o), cache(options.speedFamily) {}

    bool Open() {
        // A new notification socket: everything cached so far may have missed
        // notifications.
        if (!channel.Open(options.eventBufferBytes, resync)) {
            lastError = "cannot open netlink socket";
            noSocket = true;
            return false;
        }
        cache.OpenSpeedSocket();
        return true;
    }

    // Applies queued link notifications; a lost one (ENOBUFS) asks for a full dump.
    void Drain() { channel.Drain(resync, &Impl::OnEvent, this); }

    static int OnEvent(const nlmsghdr* nlh, void* data) {
        auto& self = *static_cast<Impl*>(data);
        if (nlh->nlmsg_type != RTM_NEWLINK && nlh->nlmsg_type != RTM_DELLINK) return MNL_CB_OK;
        LinkInfo info;
        if (!detail::ParseLink(nlh, info)) return MNL_CB_OK;
        // Bridge-port messages come on the same group; they say nothing of the link itself.
        const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
        if (ifi->ifi_family != AF_UNSPEC) return MNL_CB_OK;
        if (nlh->nlmsg_type == RTM_DELLINK) {
            self.cache.Remove(info.index);
        } else if (info.hasName && info.hasMtu && !info.wirelessEvent) {
            self.cache.Upsert(info);
        }
        return MNL_CB_OK;
    }

    static int OnDumpedLink(const nlmsghdr* nlh, void* data) {
        auto& self = *static_cast<Impl*>(data);
        LinkInfo info;
        if (nlh->nlmsg_type != RTM_NEWLINK || !detail::ParseLink(nlh, info)) return MNL_CB_OK;
        if (self.gathering) {
            self.gathered.push_back(std::move(info));
        } else {
            self.TakeDumped(info);
        }
        return MNL_CB_OK;
    }

    void TakeDumped(const LinkInfo& info) {
        const std::size_t pos = cache.Upsert(info);
        Link& l = links[pos];
        l.listed = generation;
    }

    // Into an empty cache, the dump's links are gathered first and the cache
    // made at its size: growing it link by link moved every link several
    // times, into memory that the kernel had to clear each time.
    void TakeGathered() {
        links.reserve(links.size() + gathered.size());
        for (const LinkInfo& info : gathered) TakeDumped(info);
        gathered = {};
        gathering = false;
    }

    // Without counters: the link dump's own carry the IPv6 statistics of
    // every link as well, which cost the kernel more than a counter dump of
    // its own.
    bool FullDump() {
        for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
            if (!channel.QueryOpen() && !Open()) return false;
            ++generation;
            gathering = links.empty();
            const bool answered =
                channel.Request(channel.LinkRequest(0), &Impl::OnDumpedLink, this);
            if (gathering) TakeGathered();
            if (!answered) continue;
            const bool interrupted = channel.Interrupted();
            // Links keep changing on a busy host: the last try is taken as it
            // is, without dropping the links it did not list, and the next
            // read dumps again.
            if (interrupted && attempt + 1 < kDumpAttempts) continue;
            if (!interrupted) {
                const std::uint64_t g = generation;
                std::erase_if(links, [g](const Link& l) { return l.listed != g; });
            }
            cache.cursor = 0;
            cache.loaded = true;
            resync = interrupted;
            ++fullDumps;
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
        const std::size_t pos = self.cache.Find(index);
        if (pos == self.links.size()) {
            self.unknown.emplace_back(index, c);
            return MNL_CB_OK;
        }
        self.links[pos].Count(c);
        if (detail::FillCounters(self.links[pos].row, c)) self.links[pos].StoreCounters();
        self.links[pos].counted = self.statsGeneration;
        if (++self.cache.cursor >= self.links.size()) self.cache.cursor = 0;
        return MNL_CB_OK;
    }

    bool StatsDump() {
        for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
            if (!channel.QueryOpen() && !Open()) return false;
            ++statsGeneration;
            unknown.clear();
            cache.cursor = 0;
            if (channel.Request(channel.StatsRequest(), &Impl::OnStats, this)) {
                if (channel.Interrupted() && attempt + 1 < kDumpAttempts) continue;
                statsComplete = !channel.Interrupted();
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
            const std::size_t pos = self.cache.Upsert(info);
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
                if (!channel.Request(channel.LinkRequest(index), &Impl::OnAskedLink, this) &&
                    !channel.QueryOpen() && !Open())
                    return false;
        }
        for (const auto& [index, c] : unknown) {
            const std::size_t pos = cache.Find(index);
            if (pos == links.size()) continue;
            links[pos].Count(c);
            if (detail::FillCounters(links[pos].row, c)) links[pos].Store();
            links[pos].counted = statsGeneration;
        }
        return true;
    }

    void UpdateImage() {
        const bool sameList =
            imageIndexes.size() == links.size() &&
            std::equal(links.begin(), links.end(), imageIndexes.begin(),
                       [](const Link& l, std::uint32_t index) { return l.info.index == index; });
        if (!sameList) {
            image.resize(ImageSize(links.size()));
            WriteCount(image.data(), static_cast<std::uint32_t>(links.size()));
            imageIndexes.clear();
            for (Link& l : links) {
                imageIndexes.push_back(l.info.index);
                l.changed = true;
            }
        }
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (!links[i].changed) continue;
            std::memcpy(RowAt(image.data(), i), links[i].bytes.data(), kRowSize);
            links[i].changed = false;
        }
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
        cache.speedBudget = options.speedsPerRead > 0 ? options.speedsPerRead : SIZE_MAX;
        lastError.clear();
        noSocket = false;
        if (!Open()) return false;
        Drain();
        if ((resync || !cache.loaded) && !FullDump()) return false;
        if (!StatsDump() || !AddUnknown()) return false;
        // Gone since the last notification we saw; a link an interrupted dump
        // passed over keeps its last counters until a later read.
        const std::uint64_t g = statsGeneration;
        if (statsComplete) {
            std::erase_if(links, [g](const Link& l) { return l.counted != g; });
        }
        cache.AskPendingSpeeds();
        cache.cursor = 0;
        UpdateImage();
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
    const std::size_t need = d.image.size();
    if (pIfTable == nullptr || *pdwSize < need) {
        *pdwSize = static_cast<std::uint32_t>(need);
        return kErrorInsufficientBuffer;
    }
    d.sized = false;
    std::memcpy(pIfTable, d.image.data(), need);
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

std::uint64_t LinuxIfTableSource::SpeedDumps() const {
    return m_impl->cache.speedDumps;
}

std::uint64_t LinuxIfTableSource::SpeedAsks() const {
    return m_impl->cache.speedAsks;
}

std::shared_ptr<IIfTableSource> MakeIfTableSource() {
    SourceOptions options;
    options.speedsPerRead = kSpeedsPerRead;
    return std::make_shared<LinuxIfTableSource>(std::move(options));
}

}  // namespace qm::lnx
