/*
 * Reads the watch options and runs the watch. TakeWatchOption checks one option at a time and
 * WatchConflict the finished set; both answer with a message, empty when all is well. Watch keeps
 * two maps of samples by interface index, the previous reading and the current one, and prints the
 * difference divided by the time between them. After each report the current map becomes the
 * previous one.
 */
#include "Watch.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

#include "JsonLines.h"
#include "OutputText.h"
#include "TextCodec.h"

namespace qm::tool {

namespace {

// The message in TakeWatchOption and its range check must agree on this limit.
constexpr std::uint64_t kMostReports = 1'000'000'000;

// The whole text has to be a number: for "1.5s" parsing stops at the s, so r.ptr falls short of
// the end and nothing is returned. An empty text fails too. from_chars ignores the locale, so the
// decimal sign is a point.
std::optional<double> Seconds(std::string_view text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// A minus sign is no match for an unsigned type, and a value beyond 64 bits sets r.ec, so both are
// refused.
std::optional<std::uint64_t> Count(std::string_view text) {
    std::uint64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// The record's properties a report names each interface by, before its
// rates, and those it counts with, after them (in JSON only).
constexpr const PropertyDoc* kNamedBy[] = {&Property("InterfaceIndex"), &Property("InterfaceName")};
constexpr const PropertyDoc* kJsonNamedBy[] = {
    &Property("InterfaceIndex"), &Property("InterfaceName"), &Property("InterfaceDescription")};
constexpr const PropertyDoc* kCountedWith[] = {&Property("OctetsReceived"),
                                               &Property("OctetsSent")};

// One interface at one moment.
struct Sample {
    // Kept even when 64-bit counters exist, because the next sample may lack them and the rate
    // then needs the 32-bit pair.
    std::uint32_t received32 = 0, sent32 = 0;
    std::optional<ByteCounters> counters64;
};

}  // namespace

std::string TakeWatchOption(std::string_view name, const std::string& value,
                            WatchOptions& options) {
    if (name == "--json") {
        options.json = true;
    } else if (name == "--watch") {
        options.watch = true;
        // --watch alone leaves seconds as it was, by default 1.
        if (value.empty()) return {};
        const std::optional<double> s = Seconds(value);
        // Written as a negated range so that NaN, which from_chars accepts and which fails both
        // comparisons, is refused as well.
        if (!s || !(*s >= kLeastWatchSeconds && *s <= kMostWatchSeconds))
            return "invalid interval '" + value + "' (from 0.1 to 86400 seconds)";
        options.seconds = *s;
    } else if (name == "--count") {
        const std::optional<std::uint64_t> n = Count(value);
        if (!n || *n < 1 || *n > kMostReports)
            return "invalid count '" + value + "' (from 1 to 1000000000)";
        options.count = *n;
    }
    return {};
}

std::string WatchConflict(const WatchOptions& options, bool imageOrSave) {
    if (options.watch && imageOrSave)
        return "--watch reads the system's table; it takes no --image or --save";
    // This tests whether a count was given, not its value.
    if (options.count && !options.watch) return "option '--count' goes with --watch";
    return {};
}

std::string WatchHelp() {
    return "  --json        one JSON object per interface and line instead, every column\n"
           "                under its name, with OctetsReceived64 and OctetsSent64 where\n"
           "                the system keeps 64-bit byte counters\n"
           "  --watch [SECONDS]\n"
           "                every SECONDS (default 1, from 0.1 to 86400) one line per\n"
           "                interface with its receive and send rate in bytes per\n"
           "                second, until interrupted\n"
           "  --count N     with --watch: end after N reports\n";
}

int Watch(const WatchOptions& options, const std::function<std::shared_ptr<CInterfaces>()>& read,
          const std::function<std::vector<ByteCounters>()>& counters64) {
    using Clock = std::chrono::steady_clock;
    // Before the first reading, so that a stop during it is seen by the first WaitUntil.
    CatchStop();
    // Reads the table and refills out with one sample per index. The 64-bit counters are asked for
    // after read, since on Linux they belong to the table just read. When read gives nothing, out
    // stays as it was.
    auto take = [&](std::map<std::uint32_t, Sample>& out) {
        const std::shared_ptr<CInterfaces> table = read();
        if (!table) return std::shared_ptr<CInterfaces>();
        std::map<std::uint32_t, ByteCounters> wide;
        if (counters64)
            for (const ByteCounters& c : counters64()) wide[c.index] = c;
        // After the swap below, the map still holds the samples of two readings ago.
        out.clear();
        for (const std::shared_ptr<CInterface>& r : *table) {
            Sample s{r->OctetsReceived(), r->OctetsSent(), std::nullopt};
            if (auto it = wide.find(r->InterfaceIndex()); it != wide.end())
                s.counters64 = it->second;
            out[r->InterfaceIndex()] = s;
        }
        return table;
    };

    std::map<std::uint32_t, Sample> before, now;
    if (!take(before)) return 1;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    std::string header;
    for (const PropertyDoc* p : kNamedBy) header += std::string(p->name) + '\t';
    header += "ReceiveBytesPerSecond\tSendBytesPerSecond\n";
    if (!options.json && !WriteText(stdout, header)) return 1;
    for (std::uint64_t report = 1;; ++report) {
        // Deadlines count from start, not from the last report, so delays do not add up: with a
        // period of 2 s they fall at 2, 4 and 6 s even if a report takes 0.3 s. A deadline already
        // past returns at once.
        if (!WaitUntil(start + period * static_cast<Clock::rep>(report))) break;
        const std::shared_ptr<CInterfaces> table = take(now);
        if (!table) return 1;
        const Clock::time_point at = Clock::now();
        // The measured time, not the period, divides the differences, so a late report still gives
        // a correct rate.
        const double seconds = std::chrono::duration<double>(at - last).count();
        const double since = std::chrono::duration<double>(at - start).count();
        std::string lines;
        for (const std::shared_ptr<CInterface>& r : *table) {
            // before holds just the previous reading, so an interface that was absent from it
            // counts as new when it returns.
            const auto was = before.find(r->InterfaceIndex());
            if (was == before.end() || seconds <= 0) continue;  // new: no rate yet
            const Sample& a = was->second;
            const Sample& b = now[r->InterfaceIndex()];
            double received = 0, sent = 0;
            // If either sample lacks 64-bit counters, or either of them went down, as after a
            // reset, both directions use the 32-bit pair.
            if (a.counters64 && b.counters64 && b.counters64->received >= a.counters64->received &&
                b.counters64->sent >= a.counters64->sent) {
                received = static_cast<double>(b.counters64->received - a.counters64->received);
                sent = static_cast<double>(b.counters64->sent - a.counters64->sent);
            } else {
                // Unsigned subtraction works modulo 2^32, so one wrap comes out right: from
                // 4294967290 to 10 gives 16.
                received = static_cast<std::uint32_t>(b.received32 - a.received32);
                sent = static_cast<std::uint32_t>(b.sent32 - a.sent32);
            }
            received /= seconds;
            sent /= seconds;
            if (options.json) {
                lines += "{\"Seconds\":" + JsonNumber(since, 6);
                for (const PropertyDoc* p : kJsonNamedBy) lines += ',' + JsonMember(*p, *r);
                // One decimal is kept: 1234.56 becomes 12345.6, rounds to 12346 and is written as
                // 1234.6.
                lines +=
                    ",\"ReceiveBytesPerSecond\":" + JsonNumber(std::round(received * 10) / 10) +
                    ",\"SendBytesPerSecond\":" + JsonNumber(std::round(sent * 10) / 10);
                for (const PropertyDoc* p : kCountedWith) lines += ',' + JsonMember(*p, *r);
                if (b.counters64)
                    lines += ",\"OctetsReceived64\":" + std::to_string(b.counters64->received) +
                             ",\"OctetsSent64\":" + std::to_string(b.counters64->sent);
                lines += "}\n";
            } else {
                for (const PropertyDoc* p : kNamedBy) lines += ColumnText(p->value(*r)) + '\t';
                lines += std::to_string(std::llround(received)) + '\t' +
                         std::to_string(std::llround(sent)) + '\n';
            }
        }
        // Flushed per report, so a reader at the other end of a pipe gets it now; a failed write
        // ends the watch with status 1.
        if (!WriteText(stdout, lines) || std::fflush(stdout) != 0) return 1;
        // The samples and last have to move on together, or the next difference would be divided
        // by the wrong time.
        before.swap(now);
        last = at;
        // Tested after the report, so the watch ends without waiting out another interval.
        if (options.count && report >= *options.count) break;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace qm::tool
