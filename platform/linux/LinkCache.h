#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EthtoolSpeeds.h"
#include "Hardware.h"
#include "IfTableLayout.h"
#include "IfTableRow.h"
#include "LinkRows.h"

struct udev;

// The links the source knows, each with its row as GetIfTable gives it,
// kept from what the kernel says of them.
namespace qm::lnx::detail {

struct Link {
    LinkInfo info;  // as last described by the kernel (without counters)
    std::uint32_t lastChange = 0;
    std::uint64_t listed = 0;   // generation of the last full dump that had it
    std::uint64_t counted = 0;  // generation of the last stats dump that had it
    bool speedPending = false;  // carries traffic; its driver not asked yet
    // The source's table image does not hold the row's bytes yet. Beside the
    // generations, which every read looks at too: one cache line per link.
    bool changed = true;
    StaticFields fields;
    Hardware hardware;
    iftable::Row row;
    // The kernel's own 64-bit byte counters, of which the row holds the low halves.
    std::uint64_t rxBytes = 0, txBytes = 0;
    void Count(const Counters& c) {
        rxBytes = c.rxBytes;
        txBytes = c.txBytes;
    }
    // The row's bytes, written again only when a field changed.
    std::array<std::uint8_t, iftable::kRowSize> bytes{};
    void Store() {
        iftable::WriteRow(row, bytes.data());
        changed = true;
    }
    // After new counters alone: most reads change nothing else of a row.
    void StoreCounters() {
        iftable::WriteCounters(row, bytes.data());
        changed = true;
    }
};

// From this many links waiting for their speeds, one ethtool dump answers
// them all; fewer are asked one by one.
inline constexpr std::size_t kSpeedDumpFrom = 16;

class LinkCache {
  public:
    // speedFamily: the generic-netlink family whose dump gives the speeds.
    explicit LinkCache(std::string speedFamily);
    ~LinkCache();
    LinkCache(const LinkCache&) = delete;
    LinkCache& operator=(const LinkCache&) = delete;

    // The socket that the drivers' speeds are asked over, once the netlink
    // sockets are open.
    void OpenSpeedSocket();

    // The position of the link with this index, or links.size().
    std::size_t Find(std::uint32_t index);
    // A link as the kernel describes it now; returns its position.
    std::size_t Upsert(const LinkInfo& info);
    void Remove(std::uint32_t index);
    // The speeds of links that appeared or changed: from one ethtool dump
    // when many wait, else (and for links the dump did not list, or on a
    // kernel without it) one ioctl each, as many as the budget allows.
    void AskPendingSpeeds();

    std::vector<Link> links;  // ascending index
    // Where the next Find looks first: dumps come in ascending index.
    std::size_t cursor = 0;
    // A full dump has listed every link: links seen from now on are new.
    bool loaded = false;
    // Speeds still to be asked of the drivers one by one in this read.
    std::size_t speedBudget = 0;
    std::uint64_t speedDumps = 0;  // ethtool dumps answered
    std::uint64_t speedAsks = 0;   // speeds asked by ioctl

  private:
    void Rebuild(Link& l, bool facts);
    void SetSpeed(Link& l, std::uint32_t mbps);

    int m_ioctlFd = -1;
    udev* m_udev = nullptr;
    EthtoolSpeeds m_speedDump;
    std::vector<DumpedSpeed> m_dumped;
    // Links whose speed became due in this read, in the kernel's order; past
    // kFreshKept they wait in index order like the rest.
    static constexpr std::size_t kFreshKept = 4096;
    std::vector<std::uint32_t> m_fresh;
    // At least as many links as wait for their speeds: while it is 0, a read
    // need not look at every link.
    std::size_t m_pendingAtMost = 0;
};

}  // namespace qm::lnx::detail
