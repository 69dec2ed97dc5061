#include "DateTimeText.h"

#include <cmath>
#include <cstdio>

namespace qm {

namespace {

// 1 January 100 and the day after 31 December 9999, in OLE days.
constexpr double kFirstOleDay = -657434.0;
constexpr double kEndOleDay = 2958466.0;
constexpr long long kSecondsPerDay = 86400;

class PlainDateTimeText final : public IDateTimeText {
  public:
    std::u16string Text(OleDate value) const override {
        const std::optional<DateTimeParts> p = SplitDateTime(value);
        if (!p) return {};
        char buf[32];
        int n = 0;
        if (p->withDate)
            n += std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", p->month, p->day, p->year % 100);
        if (p->withTime) {
            const char* format = p->withDate ? " %02d:%02d:%02d" : "%02d:%02d:%02d";
            n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), format, p->hour,
                               p->minute, p->second);
        }
        return std::u16string(buf, buf + n);
    }
};

}  // namespace

std::optional<DateTimeParts> SplitDateTime(OleDate value) {
    // Also false for NaN.
    if (!(value > kFirstOleDay - 1.0 && value < kEndOleDay)) return std::nullopt;

    // The whole part names the day, the fraction's magnitude the time of day,
    // also before 1899-12-30.
    const double whole = std::trunc(value);
    long long day = static_cast<long long>(whole);
    long long seconds = std::llround(std::fabs(value - whole) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++day;
    }
    // The last second of 31 December 9999 rounds into a year no OLE date has.
    if (static_cast<double>(day) >= kEndOleDay) return std::nullopt;

    const long long unixDay = day - static_cast<long long>(kUnixEpochOleDay);
    long long year;
    unsigned month, mday;
    CivilFromDays(unixDay, year, month, mday);

    DateTimeParts p;
    p.year = static_cast<int>(year);
    p.month = static_cast<int>(month);
    p.day = static_cast<int>(mday);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    p.weekday = static_cast<int>(((unixDay % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    p.yearDay = static_cast<int>(unixDay - DaysFromCivil(year, 1, 1));
    p.withDate = day != 0;
    p.withTime = seconds != 0 || !p.withDate;
    return p;
}

std::shared_ptr<const IDateTimeText> MakePlainDateTimeText() {
    static const auto plain = std::make_shared<const PlainDateTimeText>();
    return plain;
}

}  // namespace qm
