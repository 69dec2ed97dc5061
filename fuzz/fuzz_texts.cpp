// The texts over arbitrary values: never crash, never undefined behaviour,
// and the grouped text always spells the same number as the decimal one.
#include <cstdint>
#include <cstring>
#include <string>

#include "DateTimeText.h"
#include "Texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    std::uint32_t value;
    double date;
    std::memcpy(&value, data, sizeof value);
    std::memcpy(&date, data + 4, sizeof date);

    const std::u16string decimal = qm::DecimalText(value);
    for (auto pattern : {qm::kNinePlaces, qm::kTwelvePlaces}) {
        std::u16string grouped = qm::GroupedNumberText(value, pattern);
        std::u16string digits;
        for (char16_t c : grouped)
            if (c != u' ') digits += c;
        if (value == 0 ? !grouped.empty() : digits != decimal) __builtin_trap();
        if (!grouped.empty() && (grouped.front() == u' ' || grouped.back() == u' '))
            __builtin_trap();
    }
    qm::InterfaceTypeText(value);
    qm::AdminStatusText(value);
    qm::OperationalStatusText(value);
    qm::MakePlainDateTimeText()->Text(date);
    // Parts that every platform's formatter can take as they are.
    if (const auto p = qm::SplitDateTime(date)) {
        if (p->year < 100 || p->year > 9999 || p->month < 1 || p->month > 12 || p->day < 1 ||
            p->day > 31 || p->hour < 0 || p->hour > 23 || p->minute < 0 || p->minute > 59 ||
            p->second < 0 || p->second > 59 || p->weekday < 0 || p->weekday > 6 || p->yearDay < 0 ||
            p->yearDay > 365 || !(p->withDate || p->withTime))
            __builtin_trap();
    }
    return 0;
}
