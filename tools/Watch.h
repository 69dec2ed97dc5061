#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CInterfaces.h"
#include "SystemTable.h"

// quillmere-iftable's own options beyond the table dump: --watch [SECONDS],
// --count N and --json, and the watch itself.
namespace qm::tool {

inline constexpr double kLeastWatchSeconds = 0.1;
inline constexpr double kMostWatchSeconds = 86400;

struct WatchOptions {
    bool watch = false;
    double seconds = 1;
    // Reports before the watch ends by itself; none: until interrupted.
    std::optional<std::uint64_t> count;
    bool json = false;
};

// Takes one of these options with its value (empty for --json, and for
// --watch without SECONDS) into options; what is wrong with the value, or
// the empty text.
std::string TakeWatchOption(std::string_view name, const std::string& value, WatchOptions& options);
// What is wrong with the options taken together; empty when nothing is.
std::string WatchConflict(const WatchOptions& options, bool imageOrSave);

// The lines of --help for these options.
std::string WatchHelp();

// Every options.seconds, one line per interface of the table with its
// receive and send rate over that interval, from the 64-bit counters where
// counters64 gives them, else from the 32-bit ones (a counter lower than
// before wrapped once). Ends after options.count reports, on SIGINT or
// SIGTERM (exit status 0), or when read gives nothing (1, after its own message).
int Watch(const WatchOptions& options, const std::function<std::shared_ptr<CInterfaces>()>& read,
          const std::function<std::vector<ByteCounters>()>& counters64);

}  // namespace qm::tool
