/*
 * Checks the text written for a date held as a double: whole days from 30 December 1899, with the
 * time of day as the fraction. One table runs the rules in a fixed United States locale, a second
 * writes the same afternoon in several locales, and a last test ties the default constructor and
 * MakeDateTimeText to the user's locale. Midnight leaves the time out, the zero date leaves the
 * date out, and a value outside the years 100 to 9999 gives an empty text.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "NamedCases.h"
#include "Win32Platform.h"

namespace qm::win {
namespace {

using test_support::PrintTo;

// 22 December 2026, 16:02:03.
constexpr double kAfternoon = 46378.0 + 57723.0 / 86400.0;
// Lets a value be written as a day and seconds: 3661.4 of them are 1:01:01.4, which rounds to
// 1:01:01.
constexpr double kSecond = 1.0 / 86400.0;

struct DateCase {
    const char* name;
    // Below zero the fraction still counts forwards from midnight: -1.25 is day -1, 29 December
    // 1899, at 6:00, and not 18:00 of the day before.
    double value;
    std::u16string text;
};

// The rules of the text, in United States English: short date M/d/yyyy, long
// time h:mm:ss tt.
const DateCase kUnitedStates[] = {
    {"ZeroDateIsMidnightAlone", 0.0, u"12:00:00 AM"},
    {"NoonOfTheZeroDate", 0.5, u"12:00:00 PM"},
    {"MidnightLeavesTheTimeOut", 1.0, u"12/31/1899"},
    {"DateAndTime", 1.75, u"12/31/1899 6:00:00 PM"},
    {"OneSecondPastMidnight", 1.0 + kSecond, u"12/31/1899 12:00:01 AM"},
    {"RoundsToTheSecond", 45000.0 + 3661.4 * kSecond, u"3/15/2023 1:01:01 AM"},
    {"RoundsUpIntoTheNextDay", 45000.0 - 0.2 * kSecond, u"3/15/2023"},
    {"Millennium", 36526.0, u"1/1/2000"},
    {"BeforeTheZeroDateTimeCountsForward", -1.25, u"12/29/1899 6:00:00 AM"},
    {"NegativeHalfDayIsTheZeroDate", -0.5, u"12:00:00 PM"},
    {"FirstDay", -657434.0, u"1/1/100"},
    {"LastDay", 2958465.5, u"12/31/9999 12:00:00 PM"},
    {"BeforeTheFirstDay", -657435.0, u""},
    {"AfterTheLastDay", 2958466.0, u""},
    {"Huge", 1e300, u""},
    {"Infinity", std::numeric_limits<double>::infinity(), u""},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), u""},
    {"Denormal", std::numeric_limits<double>::denorm_min(), u"12:00:00 AM"},
};

class Win32DateTimeRules : public ::testing::TestWithParam<DateCase> {};

TEST_P(Win32DateTimeRules, InUnitedStatesEnglish) {
    const Win32DateTimeText text(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0));
    EXPECT_EQ(text.Text(GetParam().value), GetParam().text);
}

// gtest takes only letters, digits and underscores in a parameter's name and wants it unique, so
// the table's names have no spaces.
INSTANTIATE_TEST_SUITE_P(Values, Win32DateTimeRules, ::testing::ValuesIn(kUnitedStates),
                         [](const auto& info) { return std::string(info.param.name); });

struct LocaleCase {
    const char* name;
    LANGID language;
    std::u16string text;
};

class Win32DateTimeLocales : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(Win32DateTimeLocales, WritesTheLocalesOwnDateAndTime) {
    const Win32DateTimeText text(MAKELCID(GetParam().language, 0));
    EXPECT_EQ(text.Text(kAfternoon), GetParam().text);
    // Before 1900, where the C library's own conversion stops.
    EXPECT_FALSE(text.Text(-657434.0 + 0.5).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Win32DateTimeLocales,
    ::testing::Values(
        LocaleCase{"German", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), u"22.12.2026 16:02:03"},
        LocaleCase{"Japanese", MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN),
                   u"2026/12/22 16:02:03"},
        LocaleCase{"British", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), u"22/12/2026 16:02:03"},
        LocaleCase{"Greek", MAKELANGID(LANG_GREEK, SUBLANG_GREEK_GREECE),
                   u"22/12/2026 4:02:03 \u03BC.\u03BC."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Win32DateTimeTextTest, FollowsTheUsersLocaleByDefault) {
    const Win32DateTimeText user;
    const Win32DateTimeText explicitUser(GetUserDefaultLCID());
    EXPECT_EQ(user.Text(kAfternoon), explicitUser.Text(kAfternoon));
    EXPECT_EQ(MakeDateTimeText()->Text(kAfternoon), explicitUser.Text(kAfternoon));
    // Without this, empty texts on both sides would pass the comparisons above.
    EXPECT_FALSE(user.Text(kAfternoon).empty());
}

}  // namespace
}  // namespace qm::win
