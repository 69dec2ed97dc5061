/*
 * Checks the text of the tray tip and the 88 bytes of the record that goes to the shell. TipText
 * builds the text with a closing NUL, assigning it to the tip field pads or cuts it to 64
 * characters, and Bytes lays out six 32-bit fields followed by the tip at offset 24. The tests
 * look at each of these steps alone and then at the whole chain.
 */
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "NotifyIconData.h"
#include "Seams.h"

namespace qm {
namespace {

using test_support::PrintTo;

struct TipCase {
    const char* name;
    std::uint32_t received, sent;
    const char* text;  // before the NUL
};

class TipTextTest : public ::testing::TestWithParam<TipCase> {};

TEST_P(TipTextTest, TextAndOneNul) {
    const std::u16string tip = TipText(GetParam().received, GetParam().sent);
    // An empty string has no last character to look at, so the test stops here if there is none.
    ASSERT_FALSE(tip.empty());
    EXPECT_EQ(tip.back(), u'\0');
    // The first NUL found is also the last character, so there is exactly one.
    EXPECT_EQ(tip.find(u'\0'), tip.size() - 1);
    EXPECT_EQ(ToUtf8(tip.substr(0, tip.size() - 1)), GetParam().text);
}

// For zero totals the text has 31 characters: it fills bytes 24 to 54, the NUL is byte 55, and
// spaces fill 56 to 87.
TEST_P(TipTextTest, ShellReceivesTheTextANulAndSpaces) {
    NotifyIconData nid;
    nid.szTip = TipText(GetParam().received, GetParam().sent);
    const auto bytes = nid.Bytes();
    const std::string text = GetParam().text;
    const std::size_t n = text.size();
    EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 24 + static_cast<long>(n)), text);
    EXPECT_EQ(bytes[24 + n], 0);
    for (std::size_t i = 24 + n + 1; i < 88; ++i) EXPECT_EQ(bytes[i], ' ') << i;
}

INSTANTIATE_TEST_SUITE_P(
    Totals, TipTextTest,
    ::testing::Values(TipCase{"Zero", 0, 0, "Bytes received: 0 Bytes sent: 0"},
                      TipCase{"Small", 1234, 56, "Bytes received: 1234 Bytes sent: 56"},
                      TipCase{"Largest", 4294967295u, 4294967295u,
                              "Bytes received: 4294967295 Bytes sent: 4294967295"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten digits for each total make 49 characters, and the NUL makes 50. The field holds 64, so the
// longest possible tip is never cut and 14 spaces remain.
TEST(TipText, LargestTotalsTake49CharactersAndLeave14Spaces) {
    NotifyIconData nid;
    const std::u16string tip = TipText(4294967295u, 4294967295u);
    EXPECT_EQ(tip.size(), 50u);
    nid.szTip = tip;
    const auto bytes = nid.Bytes();
    std::size_t spaces = 0;
    for (std::size_t i = 24 + 50; i < 88; ++i) spaces += bytes[i] == ' ';
    EXPECT_EQ(bytes[24 + 49], 0);
    EXPECT_EQ(spaces, 14u);
}

struct FieldCase {
    const char* name;
    std::u16string given;
    std::u16string held;
};

class TipFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(TipFieldTest, PadsWithSpacesOrCutsAt64) {
    TipField field;
    field = GetParam().given;
    EXPECT_EQ(field.Text(), GetParam().held);
}

// The cases sit around the limit of 64: nothing, 2 characters with 62 spaces, exactly 64, and 71,
// of which the last 7 are dropped.
INSTANTIATE_TEST_SUITE_P(
    Assignments, TipFieldTest,
    ::testing::Values(FieldCase{"Empty", u"", std::u16string(64, u' ')},
                      FieldCase{"Short", u"ab", u"ab" + std::u16string(62, u' ')},
                      FieldCase{"Exact", std::u16string(64, u'x'), std::u16string(64, u'x')},
                      FieldCase{"Long", std::u16string(64, u'y') + u"cut off",
                                std::u16string(64, u'y')}),
    [](const auto& info) { return std::string(info.param.name); });

// The second assignment has to fill the whole field, 3 characters and 61 spaces; copying only the
// new text would leave the old letters behind it.
TEST(TipField, ALaterShorterTextLeavesNothingOfTheEarlier) {
    TipField field;
    field = std::u16string(64, u'z');
    field = u"new";
    EXPECT_EQ(field.Text(), u"new" + std::u16string(61, u' '));
}

// Before any assignment the tip is zero bytes, not spaces. Assigning even an empty text turns it
// into 64 spaces.
TEST(NotifyIconData, NewRecordIsAllZero) {
    const auto bytes = NotifyIconData{}.Bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(NotifyIconData, SixLittleEndianFieldsThenTheTip) {
    NotifyIconData nid;
    // All 24 bytes of these six values differ, so a swapped field or a wrong byte order shows at
    // once.
    nid.cbSize = 0x11223344;
    nid.hWnd = 0x55667788;
    nid.uID = 0x99AABBCC;
    nid.uFlags = 0xDDEEFF01;
    nid.uCallbackMessage = 0x02030405;
    nid.hIcon = 0x06070809;
    nid.szTip = u"T";
    const auto b = nid.Bytes();
    ASSERT_EQ(b.size(), 88u);
    const std::uint8_t expected[24] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                       0xCC, 0xBB, 0xAA, 0x99, 0x01, 0xFF, 0xEE, 0xDD,
                                       0x05, 0x04, 0x03, 0x02, 0x09, 0x08, 0x07, 0x06};
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(b[i], expected[i]) << i;
    EXPECT_EQ(b[24], 'T');
    // The field adds no NUL of its own. It comes from TipText, so a text given directly is
    // followed by spaces at once.
    EXPECT_EQ(b[25], ' ');
    EXPECT_EQ(b[87], ' ');
}

TEST(NotifyIconData, ACharacterBeyondEightBitsBecomesAQuestionMark) {
    NotifyIconData nid;
    // U+00E9 fits into one byte and is kept as 0xE9; U+20AC is above 0xFF and cannot be.
    nid.szTip = u"\u00e9\u20ac";
    const auto b = nid.Bytes();
    EXPECT_EQ(b[24], 0xE9);
    EXPECT_EQ(b[25], '?');
}

}  // namespace
}  // namespace qm
