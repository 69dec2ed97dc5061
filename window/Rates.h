#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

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
    std::deque<Sample> m_samples;
};

// A meter per interface (by index) of the readings given; those of interfaces
// gone from a reading go with it.
class RateMeters {
  public:
    void Add(std::int64_t ms, const CInterfaces& reading);
    std::optional<Rate> Of(std::uint32_t interfaceIndex) const;
    void Clear() { m_meters.clear(); }

  private:
    std::map<std::uint32_t, RateMeter> m_meters;
};

// "999 B/s", "1.00 kB/s", "12.3 MB/s", "100 GB/s"; in bits "8.00 kbit/s":
// units of 1000, three significant digits, decimalSeparator between the
// digits. Anything not a rate (negative, not a number) reads as 0.
std::u16string RateText(double bytesPerSecond, bool bits, char16_t decimalSeparator);

}  // namespace qm
