#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "Seams.h"
#include "Texts.h"

namespace qm {
namespace {

using test_support::PrintTo;

std::string U8(const std::u16string& s) {
    return ToUtf8(s);
}

struct NumberCase {
    const char* name;
    std::uint32_t value;
    const char* text;
};

class DecimalTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DecimalTextTest, Digits) {
    EXPECT_EQ(U8(DecimalText(GetParam().value)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, DecimalTextTest,
                         ::testing::Values(NumberCase{"zero", 0, "0"}, NumberCase{"seven", 7, "7"},
                                           NumberCase{"ten", 10, "10"},
                                           NumberCase{"billion", 1000000000, "1000000000"},
                                           NumberCase{"largest", 4294967295u, "4294967295"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GroupedCase {
    const char* name;
    std::uint32_t value;
    std::u16string_view pattern;
    const char* text;
};

class GroupedNumberTextTest : public ::testing::TestWithParam<GroupedCase> {};

TEST_P(GroupedNumberTextTest, Laid) {
    EXPECT_EQ(U8(GroupedNumberText(GetParam().value, GetParam().pattern)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, GroupedNumberTextTest,
    ::testing::Values(GroupedCase{"NineZero", 0, kNinePlaces, ""},
                      GroupedCase{"NineSeven", 7, kNinePlaces, "7"},
                      GroupedCase{"NineThreeDigits", 999, kNinePlaces, "999"},
                      GroupedCase{"NineFourDigits", 1000, kNinePlaces, "1 000"},
                      GroupedCase{"Nine1234", 1234, kNinePlaces, "1 234"},
                      GroupedCase{"NineHundredMillion", 100000000, kNinePlaces, "100 000 000"},
                      GroupedCase{"NineBillion", 1000000000, kNinePlaces, "1000 000 000"},
                      GroupedCase{"NineLargest", 4294967295u, kNinePlaces, "4294 967 295"},
                      GroupedCase{"TwelveZero", 0, kTwelvePlaces, ""},
                      GroupedCase{"Twelve1234", 1234, kTwelvePlaces, "1 234"},
                      GroupedCase{"TwelveMillion", 1000000, kTwelvePlaces, "1 000 000"},
                      GroupedCase{"TwelveBillion", 1000000000, kTwelvePlaces, "1 000 000 000"},
                      GroupedCase{"TwelveLargest", 4294967295u, kTwelvePlaces, "4 294 967 295"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WordCase {
    const char* name;
    std::u16string (*text)(std::uint32_t);
    std::uint32_t code;
    const char* word;
};

class WordTableTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordTableTest, Word) {
    EXPECT_EQ(U8(GetParam().text(GetParam().code)), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, WordTableTest,
    ::testing::Values(WordCase{"TypeOther", InterfaceTypeText, 1, "Other"},
                      WordCase{"TypeEthernet", InterfaceTypeText, 6, "Ethernet"},
                      WordCase{"TypeTokenRing", InterfaceTypeText, 9, "TokenRing"},
                      WordCase{"TypeFddi", InterfaceTypeText, 15, "FDDI"},
                      WordCase{"TypePpp", InterfaceTypeText, 23, "PPP"},
                      WordCase{"TypeLoopback", InterfaceTypeText, 24, "Loopback"},
                      WordCase{"TypeSlip", InterfaceTypeText, 28, "SLIP"},
                      WordCase{"TypeWireless", InterfaceTypeText, 71, "ieee80211"},
                      WordCase{"TypeTunnel", InterfaceTypeText, 131, "tunnel"},
                      WordCase{"TypeUnnamed", InterfaceTypeText, 53, "53"},
                      WordCase{"TypeZero", InterfaceTypeText, 0, "0"},
                      WordCase{"AdminUp", AdminStatusText, 1, "Up"},
                      WordCase{"AdminDown", AdminStatusText, 2, "Down"},
                      WordCase{"AdminTesting", AdminStatusText, 3, "Testing"},
                      WordCase{"AdminZero", AdminStatusText, 0, "0"},
                      WordCase{"AdminFour", AdminStatusText, 4, "4"},
                      WordCase{"OperNonOperational", OperationalStatusText, 0, "Non operational"},
                      WordCase{"OperUnreachable", OperationalStatusText, 1, "Unreachable"},
                      WordCase{"OperDisconnected", OperationalStatusText, 2, "Disconnected"},
                      WordCase{"OperConnecting", OperationalStatusText, 3, "Connecting"},
                      WordCase{"OperConnected", OperationalStatusText, 4, "Connected"},
                      WordCase{"OperOperational", OperationalStatusText, 5, "Operational"},
                      WordCase{"OperSix", OperationalStatusText, 6, "6"},
                      WordCase{"OperLargest", OperationalStatusText, 4294967295u, "4294967295"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
    const char* name;
    double value;
    const char* text;
};

// Under LC_TIME=C: %x is mm/dd/yy, %X is HH:MM:SS.
class DateTimeTextTest : public ::testing::TestWithParam<DateCase> {
  protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr); }
};

TEST_P(DateTimeTextTest, InTheCLocale) {
    EXPECT_EQ(U8(DateTimeText(GetParam().value)), GetParam().text);
}

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, DateTimeTextTest,
    ::testing::Values(DateCase{"ZeroDateIsMidnightAlone", 0.0, "00:00:00"},
                      DateCase{"NoonOfTheZeroDate", 0.5, "12:00:00"},
                      DateCase{"MidnightLeavesTheTimeOut", 1.0, "12/31/99"},
                      DateCase{"DateAndTime", 1.75, "12/31/99 18:00:00"},
                      DateCase{"OneSecondPastMidnight", 1.0 + kSecond, "12/31/99 00:00:01"},
                      DateCase{"RoundsToTheSecond", 45000.0 + 3661.4 * kSecond,
                               "03/15/23 01:01:01"},
                      DateCase{"RoundsUpIntoTheNextDay", 45000.0 - 0.2 * kSecond, "03/15/23"},
                      DateCase{"Millennium", 36526.0, "01/01/00"},
                      DateCase{"BeforeTheZeroDateTimeCountsForward", -1.25, "12/29/99 06:00:00"},
                      DateCase{"NegativeHalfDayIsTheZeroDate", -0.5, "12:00:00"},
                      DateCase{"FirstDay", -657434.0, "01/01/00"},
                      DateCase{"LastDay", 2958465.5, "12/31/99 12:00:00"},
                      DateCase{"BeforeTheFirstDay", -657435.0, ""},
                      DateCase{"AfterTheLastDay", 2958466.0, ""}, DateCase{"Huge", 1e300, ""},
                      DateCase{"HugeNegative", -1e300, ""},
                      DateCase{"Largest", std::numeric_limits<double>::max(), ""},
                      DateCase{"Lowest", std::numeric_limits<double>::lowest(), ""},
                      DateCase{"Infinity", kInf, ""}, DateCase{"NegativeInfinity", -kInf, ""},
                      DateCase{"NotANumber", kNaN, ""},
                      DateCase{"Denormal", std::numeric_limits<double>::denorm_min(), "00:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeText, EveryBitPatternStepGivesTextOrNothing) {
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
    // A sweep over the exponent range: every value either has a text of the
    // C locale's shape or none, never a NUL.
    int withText = 0;
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 63); bits += 0x0003'3333'3333'3333) {
        for (std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
            const std::uint64_t b = bits | sign;
            double v;
            std::memcpy(&v, &b, sizeof v);
            const std::u16string text = DateTimeText(v);
            EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
            EXPECT_LE(text.size(), 17u) << v;
            withText += !text.empty();
        }
    }
    EXPECT_GT(withText, 0);
}

}  // namespace
}  // namespace qm
