#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Seams.h"

// The kernel's interface table over rtnetlink.
namespace qm::lnx {

struct SourceOptions {
    // Receive buffer of the link-notification socket in bytes; 0 for a roomy default.
    int eventBufferBytes = 0;
    // Speeds asked of the drivers one by one per read, 0 for all: the
    // program's window paints a host of thousands of links before their
    // drivers have all been asked; the rest follow over the next reads. One
    // ethtool dump answering many at once is not counted.
    std::size_t speedsPerRead = 0;
    // The clock that ages the counter snapshot; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> clock;
    // The generic-netlink family that dumps every link's speed; where the
    // kernel has none of that name, each speed is asked by ioctl.
    std::string speedFamily = "ethtool";
};

// An interface's byte counters as the kernel keeps them (rtnl_link_stats64).
struct ByteCounters64 {
    std::uint32_t index = 0;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// A read within this time of the last dump answers from it: the two reads of
// one refresh cost one dump and see the same table.
inline constexpr std::chrono::milliseconds kSnapshotLife{50};

// Answers as GetIfTable does for every interface of the caller's network
// namespace, in ascending index. Names, states and addresses are kept and
// renewed from link notifications; a read asks the kernel for counters only,
// and not even that within kSnapshotLife of the last time.
class LinuxIfTableSource final : public IIfTableSource {
  public:
    explicit LinuxIfTableSource(SourceOptions options = {});
    ~LinuxIfTableSource() override;
    LinuxIfTableSource(const LinuxIfTableSource&) = delete;
    LinuxIfTableSource& operator=(const LinuxIfTableSource&) = delete;

    std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                             std::uint32_t bOrder) override;
    // CLOCK_REALTIME - CLOCK_BOOTTIME: the moment dwLastChange counts from.
    double BootTime() const override;

    // Why the last read failed ("cannot open netlink socket", answered 50; "cannot
    // dump links", answered 31); empty otherwise.
    const std::string& LastError() const;
    // Full link dumps so far: the first read, and each resync after lost notifications.
    std::uint64_t FullDumps() const;
    // Counter dumps so far.
    std::uint64_t StatsDumps() const;
    // Speeds so far: ethtool dumps answered, and links asked one by one.
    std::uint64_t SpeedDumps() const;
    std::uint64_t SpeedAsks() const;
    // The 64-bit byte counters of the table the last read gave, in its order.
    std::vector<ByteCounters64> ByteCounters() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The program's source: a few speeds per read, kSnapshotLife.
inline constexpr std::size_t kSpeedsPerRead = 128;
std::shared_ptr<IIfTableSource> MakeIfTableSource();

}  // namespace qm::lnx
