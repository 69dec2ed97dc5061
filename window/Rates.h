#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CInterfaces.h"

// Receive and send rates from the 32-bit counters that the refreshes read,
// and their text. Pure: the time comes from the caller's clock.
namespace qm {

struct Rate {
    double received = 0;  // bytes per second
    double sent = 0;
};

// One interface's bytes per second over the last second. A counter that is
// lower than at the sample before has wrapped (once: at 200 ms a refresh that
// saw two wraps would need more than 20 GB/s).
class RateMeter {
  public:
    static constexpr std::int64_t kSpanMs = 1000;

    void Add(std::int64_t ms, std::uint32_t received, std::uint32_t sent);
    // Nothing before two samples some time apart.
    std::optional<Rate> Current() const;

  private:
    struct Sample {
        std::int64_t ms;
        std::uint32_t received, sent;
    };
    // A handful at the window's pace: kept in place, oldest first.
    std::vector<Sample> m_samples;
};

// A meter per interface (by index, the first place that has it) of the
// readings given; those of interfaces gone from a reading go with it. A
// reading of the same interfaces in the same order as the one before, as
// nearly every reading is, is sampled in place.
class RateMeters {
  public:
    void Add(std::int64_t ms, const CInterfaces& reading);
    std::optional<Rate> Of(std::uint32_t interfaceIndex) const;
    void Clear();

  private:
    void Follow(const CInterfaces& reading);

    struct Metered {
        std::uint32_t index;
        std::int32_t position;  // in the reading
        RateMeter meter;
    };
    std::vector<Metered> m_meters;
    // The last reading's index at each position, and where each index's meter is.
    std::vector<std::uint32_t> m_order;
    std::unordered_map<std::uint32_t, std::size_t> m_places;
};

// "999 B/s", "1.00 kB/s", "12.3 MB/s", "100 GB/s"; in bits "8.00 kbit/s":
// units of 1000, three significant digits, decimalSeparator between the
// digits. Anything not a rate (negative, not a number) reads as 0.
std::u16string RateText(double bytesPerSecond, bool bits, char16_t decimalSeparator);

}  // namespace qm
