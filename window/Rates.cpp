/*
 * Turns successive counter readings into rates and writes a rate as text. RateMeters passes each
 * reading to one RateMeter per interface index, and a meter keeps just enough samples to cover its
 * span. A rate is the sum of the counter steps between the kept samples, divided by the time they
 * really cover. RateText is independent of the meters and formats whatever number it gets.
 */
#include "Rates.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

namespace {

// Enough for the span at any refresh pace the window runs at.
constexpr std::size_t kMostSamples = 64;

}  // namespace

// Appends a sample and drops those no longer needed. With samples 200 ms apart, the one at 1200 ms
// makes the one at 0 go, because the next, at 200, already lies a full span back. Two samples are
// kept however old the first is, so a slow pace still gives a rate.
void RateMeter::Add(std::int64_t ms, std::uint32_t received, std::uint32_t sent) {
    // A clock that went back makes the samples before meaningless.
    if (!m_samples.empty() && ms < m_samples.back().ms) m_samples.clear();
    m_samples.push_back({ms, received, sent});
    // The oldest kept is the last one at or before a span ago.
    std::size_t drop = 0;
    while (m_samples.size() - drop > 2 && m_samples[drop + 1].ms <= ms - kSpanMs) ++drop;
    // A pace too fast for the limit shortens the time covered; Current divides by the real time,
    // so the rate stays in bytes per second.
    if (m_samples.size() - drop > kMostSamples) drop = m_samples.size() - kMostSamples;
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(drop));
}

std::optional<Rate> RateMeter::Current() const {
    if (m_samples.size() < 2) return std::nullopt;
    const std::int64_t span = m_samples.back().ms - m_samples.front().ms;
    // Samples taken in the same millisecond would lead to a division by zero.
    if (span <= 0) return std::nullopt;
    std::uint64_t received = 0, sent = 0;
    for (std::size_t i = 1; i < m_samples.size(); ++i) {
        // Unsigned differences: a wrap between two samples counts right.
        received += static_cast<std::uint32_t>(m_samples[i].received - m_samples[i - 1].received);
        // The cast keeps the difference to 32 bits: from 4294967290 to 10 it gives 16. The sums
        // are 64-bit, so several large steps together don't wrap.
        sent += static_cast<std::uint32_t>(m_samples[i].sent - m_samples[i - 1].sent);
    }
    const double seconds = static_cast<double>(span) / 1000.0;
    return Rate{static_cast<double>(received) / seconds, static_cast<double>(sent) / seconds};
}

void RateMeters::Add(std::int64_t ms, const CInterfaces& reading) {
    const auto count = static_cast<std::size_t>(reading.Count());
    bool same = count == m_order.size();
    for (std::size_t i = 0; same && i < count; ++i)
        same = m_order[i] == reading.InterfaceIndexAt(static_cast<std::int32_t>(i + 1));
    // Positions and meters are rebuilt before sampling, since m.position must belong to this very
    // reading.
    if (!same) Follow(reading);
    for (Metered& m : m_meters)
        m.meter.Add(ms, reading.OctetsReceivedAt(m.position), reading.OctetsSentAt(m.position));
}

// Rebuilds the meters in the reading's order, carrying over the samples of each interface that is
// still there. The old m_places and m_meters are needed until the end, so the new ones grow beside
// them.
void RateMeters::Follow(const CInterfaces& reading) {
    std::vector<Metered> meters;
    std::unordered_map<std::uint32_t, std::size_t> places;
    m_order.clear();
    for (std::int32_t p = 1; p <= reading.Count(); ++p) {
        const std::uint32_t index = reading.InterfaceIndexAt(p);
        m_order.push_back(index);
        // A repeated index gets no second meter, which also means no old meter is moved from
        // twice. Its place is in m_order all the same, or the next equal reading would seem
        // changed.
        if (!places.emplace(index, meters.size()).second) continue;
        const auto it = m_places.find(index);
        meters.push_back(
            {index, p, it != m_places.end() ? std::move(m_meters[it->second].meter) : RateMeter()});
    }
    m_meters = std::move(meters);
    m_places = std::move(places);
}

std::optional<Rate> RateMeters::Of(std::uint32_t interfaceIndex) const {
    const auto it = m_places.find(interfaceIndex);
    if (it == m_places.end()) return std::nullopt;
    return m_meters[it->second].meter.Current();
}

// The three go together: with m_order left standing, the next equal reading would pass as known
// and sample no meter.
void RateMeters::Clear() {
    m_meters.clear();
    m_order.clear();
    m_places.clear();
}

std::u16string RateText(double bytesPerSecond, bool bits, char16_t decimalSeparator) {
    static constexpr std::array<std::u16string_view, 4> kByteUnits{u"B/s", u"kB/s", u"MB/s",
                                                                   u"GB/s"};
    static constexpr std::array<std::u16string_view, 4> kBitUnits{u"bit/s", u"kbit/s", u"Mbit/s",
                                                                  u"Gbit/s"};
    const auto& units = bits ? kBitUnits : kByteUnits;
    double value = bits ? bytesPerSecond * 8.0 : bytesPerSecond;
    // Written as a negation so that a NaN, which fails every comparison, also ends up as 0.
    if (!(value >= 0.0) || !std::isfinite(value)) value = 0.0;

    // Whole units below 1000 of the base unit; three significant digits above,
    // rounded first so that 999.6 kB/s reads 1.00 MB/s.
    std::size_t unit = 0;
    int decimals = 0;
    double shown = std::round(value);
    if (shown >= 1000.0) {
        for (unit = 1; unit < units.size(); ++unit) {
            shown = value / std::pow(1000.0, static_cast<double>(unit));
            // The limits lie where rounding would add a digit: 9.996 would read 10.00 with two
            // decimals, so it gets one and reads 10.0.
            if (shown < 9.995) {
                decimals = 2;
                break;
            }
            if (shown < 99.95) {
                decimals = 1;
                break;
            }
            // The last unit takes everything above it, so the loop leaves unit inside the table.
            if (shown < 999.5 || unit + 1 == units.size()) {
                decimals = 0;
                break;
            }
        }
    }
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(shown * scale);
    // Past any 32-bit count the text gives the digits of the largest one.
    const std::uint64_t digits = scaled >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(scaled);
    const auto p = static_cast<std::uint64_t>(scale);
    std::u16string text;
    const std::uint64_t whole = digits / p;
    const std::string wholeDigits = std::to_string(whole);
    text.assign(wholeDigits.begin(), wholeDigits.end());
    if (decimals > 0) {
        text += decimalSeparator;
        // The remainder loses its leading zeros: 1.05 gives digits 105 and remainder 5, which is
        // padded to 05.
        std::string fraction = std::to_string(digits % p);
        if (fraction.size() < static_cast<std::size_t>(decimals))
            fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text.append(fraction.begin(), fraction.end());
    }
    text += u' ';
    text += units[unit];
    return text;
}

}  // namespace qm
