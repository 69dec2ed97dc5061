/*
 * Checks the functions that turn numbers, codes and dates into the texts of the window, without a
 * window or a table. Numbers come out as plain digits or in groups laid out by a pattern, codes as
 * words or else as their digits, and dates in a fixed form that needs no locale. Tables of cases
 * cover the ordinary values and the limits, and a sweep over the bit patterns of a double looks
 * for dates that would give a malformed text.
 */
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "DateTimeCases.h"
#include "DateTimeText.h"
#include "NamedCases.h"
#include "Seams.h"
#include "TextCodec.h"
#include "Texts.h"

namespace qm {
namespace {

using test_support::PrintTo;

// Converts to UTF-8 so that the expected texts in the case tables can be ordinary narrow literals.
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

// Zero must still give a digit, and the largest 32-bit value must come out unsigned.
INSTANTIATE_TEST_SUITE_P(Values, DecimalTextTest,
                         ::testing::Values(NumberCase{"zero", 0, "0"}, NumberCase{"seven", 7, "7"},
                                           NumberCase{"ten", 10, "10"},
                                           NumberCase{"billion", 1000000000, "1000000000"},
                                           NumberCase{"largest", 4294967295u, "4294967295"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pattern is a view and owns no text. The cases use named constants, which outlive the test
// run.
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

// Digits are laid into the pattern from the right. When the number has more digits than places,
// the rest goes in front of the first group: nine places turn 4294967295 into "4294 967 295",
// twelve into "4 294 967 295". Zero gives an empty text in both, and a short number such as 7 gets
// no leading blanks.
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

// The function is part of the case, so one test covers the three word tables.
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

// A code without a word falls back to its digits. Administrative states have words for 1 to 3, so
// 0 and 4 show as numbers, while operational states start at 0 and end at 5. The same code 0 is
// therefore "0" in one table and "Non operational" in the other.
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

using test_support::DateCase;

class DateTimeTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTimeTextTest, WithoutALocale) {
    EXPECT_EQ(U8(MakePlainDateTimeText()->Text(GetParam().value)), GetParam().text);
}

// The cases come from a shared header, so other tests can hold their own date texts to the same
// rules.
INSTANTIATE_TEST_SUITE_P(Values, DateTimeTextTest, ::testing::ValuesIn(test_support::kDateRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeText, EveryBitPatternStepGivesTextOrNothing) {
    // A sweep over the exponent range: every value either has a text of the
    // C locale's shape or none, never a NUL.
    const auto plain = MakePlainDateTimeText();
    int withText = 0;
    // The step is a fifth of the distance between two exponents, so the loop takes about five
    // values for each of the 2048 exponents, some 10240 in all. The last ones have all exponent
    // bits set and are not numbers.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 63); bits += 0x0003'3333'3333'3333) {
        // The sign is the top bit, which the loop above leaves clear, so each pattern is tried
        // once as positive and once as negative.
        for (std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
            const std::uint64_t b = bits | sign;
            double v;
            // Copying the bytes is the defined way to read a bit pattern as a double; reading it
            // through a cast pointer would break the aliasing rules.
            std::memcpy(&v, &b, sizeof v);
            const std::u16string text = plain->Text(v);
            EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
            // A full text such as "11/14/23 22:13:20" has 8 characters for the date, a space and 8
            // for the time, 17 in all.
            EXPECT_LE(text.size(), 17u) << v;
            withText += !text.empty();
        }
    }
    // Empty texts pass both checks in the loop, so without this line a function that never gave
    // any text would pass too.
    EXPECT_GT(withText, 0);
}

}  // namespace
}  // namespace qm
