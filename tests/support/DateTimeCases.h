/*
 * Expected texts for date-time values held as a double: the whole part counts days from 12/30/1899
 * and the fraction is the time of day. Each row gives a value and the text it must produce.
 */
#pragma once

#include <limits>

// The rules of the date-time text, as the C locale writes it: %x is mm/dd/yy,
// %X is HH:MM:SS. Every implementation of the text keeps them.
namespace qm::test_support {

struct DateCase {
    const char* name;
    double value;
    const char* text;
};

// Values count days, so a second is 1/86400 of one.
inline constexpr double kSecond = 1.0 / 86400.0;

// A negative value's fraction still counts forward: -1.25 is day -1, 12/29/99, plus 0.25 of a day,
// 06:00:00. An empty text marks a value that is not finite or that, rounded to the second, leaves
// days -657434 to 2958465.
inline constexpr DateCase kDateRules[] = {
    {"ZeroDateIsMidnightAlone", 0.0, "00:00:00"},
    {"NoonOfTheZeroDate", 0.5, "12:00:00"},
    {"MidnightLeavesTheTimeOut", 1.0, "12/31/99"},
    {"DateAndTime", 1.75, "12/31/99 18:00:00"},
    {"OneSecondPastMidnight", 1.0 + kSecond, "12/31/99 00:00:01"},
    {"RoundsToTheSecond", 45000.0 + 3661.4 * kSecond, "03/15/23 01:01:01"},
    {"RoundsUpIntoTheNextDay", 45000.0 - 0.2 * kSecond, "03/15/23"},
    {"Millennium", 36526.0, "01/01/00"},
    {"BeforeTheZeroDateTimeCountsForward", -1.25, "12/29/99 06:00:00"},
    {"NegativeHalfDayIsTheZeroDate", -0.5, "12:00:00"},
    {"FirstDay", -657434.0, "01/01/00"},
    {"LastDay", 2958465.5, "12/31/99 12:00:00"},
    {"BeforeTheFirstDay", -657435.0, ""},
    {"AfterTheLastDay", 2958466.0, ""},
    {"LastSecondRoundsPastTheLastDay", 2958466.0 - 0.3 * kSecond, ""},
    {"LastWholeSecond", 2958466.0 - kSecond, "12/31/99 23:59:59"},
    {"Huge", 1e300, ""},
    {"HugeNegative", -1e300, ""},
    {"Largest", std::numeric_limits<double>::max(), ""},
    {"Lowest", std::numeric_limits<double>::lowest(), ""},
    {"Infinity", std::numeric_limits<double>::infinity(), ""},
    {"NegativeInfinity", -std::numeric_limits<double>::infinity(), ""},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), ""},
    {"Denormal", std::numeric_limits<double>::denorm_min(), "00:00:00"},
};

}  // namespace qm::test_support
