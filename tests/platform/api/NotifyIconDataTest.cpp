/*
 * Checks the 88-byte notification record: six little-endian 32-bit numbers and, from byte 24, a
 * tip of 64 one-byte characters. Text assigned to the tip is padded or cut to 64 units by
 * TipField, narrowed to bytes by Encode and taken back by Decode. Tip() then ends at the first
 * zero byte, while TipBytes() gives the whole field. As the padding is spaces, a tip ends early
 * only where its text carries a NUL of its own.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "NotifyIconData.h"

namespace qm {
namespace {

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

INSTANTIATE_TEST_SUITE_P(
    Assignments, TipFieldTest,
    ::testing::Values(FieldCase{"Empty", u"", std::u16string(64, u' ')},
                      FieldCase{"Short", u"ab", u"ab" + std::u16string(62, u' ')},
                      FieldCase{"Exact", std::u16string(64, u'x'), std::u16string(64, u'x')},
                      FieldCase{"Long", std::u16string(64, u'y') + u"cut off",
                                std::u16string(64, u'y')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TipField, ALaterShorterTextLeavesNothingOfTheEarlier) {
    TipField field;
    // A full field first: any unit not covered by the 3 new ones and their 61 spaces would still
    // be a z.
    field = std::u16string(64, u'z');
    field = u"new";
    EXPECT_EQ(field.Text(), u"new" + std::u16string(61, u' '));
}

TEST(NotifyIconData, NewRecordIsAllZero) {
    // A tip never assigned is 64 zeros, unlike one assigned an empty text, which is 64 spaces.
    const auto bytes = NotifyIconData{}.Encode();
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(NotifyIconData, SixLittleEndianFieldsThenTheTip) {
    NotifyIconData nid;
    nid.cbSize = 0x11223344;
    nid.hWnd = 0x55667788;
    nid.uID = 0x99AABBCC;
    nid.uFlags = 0xDDEEFF01;
    nid.uCallbackMessage = 0x02030405;
    nid.hIcon = 0x06070809;
    nid.szTip = u"T";
    const auto b = nid.Encode();
    ASSERT_EQ(b.size(), 88u);
    // Lowest byte first, so 0x11223344 becomes 44 33 22 11. The bytes within a number all differ,
    // which shows both order and place.
    const std::uint8_t expected[24] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                       0xCC, 0xBB, 0xAA, 0x99, 0x01, 0xFF, 0xEE, 0xDD,
                                       0x05, 0x04, 0x03, 0x02, 0x09, 0x08, 0x07, 0x06};
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(b[i], expected[i]) << i;
    EXPECT_EQ(b[24], 'T');
    EXPECT_EQ(b[25], ' ');
    EXPECT_EQ(b[87], ' ');
}

TEST(NotifyIconData, ACharacterBeyondEightBitsBecomesAQuestionMark) {
    NotifyIconData nid;
    // U+00E9 fits into a byte and keeps its value. U+20AC does not, and must not be cut to its low
    // byte, 0xAC.
    nid.szTip = u"\u00e9\u20ac";
    const auto b = nid.Encode();
    EXPECT_EQ(b[24], 0xE9);
    EXPECT_EQ(b[25], '?');
}

TEST(NotifyIconData, DecodeReadsBackWhatEncodeWrote) {
    NotifyIconData nid;
    nid.cbSize = 88;
    nid.hWnd = 0x00A00010;
    nid.uID = 1;
    nid.uFlags = shell::kNifMessage | shell::kNifIcon | shell::kNifTip;
    nid.uCallbackMessage = shell::kWmMouseMove;
    nid.hIcon = 0xFFFFFFFF;
    // 31 characters and a NUL; the length of 32 keeps the NUL in the string.
    nid.szTip = std::u16string(u"Bytes received: 5 Bytes sent: 0\0", 32);
    const auto bytes = nid.Encode();
    const NotifyIconData back = NotifyIconData::Decode(bytes.data());
    EXPECT_EQ(back.cbSize, 88u);
    EXPECT_EQ(back.hWnd, 0x00A00010u);
    EXPECT_EQ(back.uID, 1u);
    // Written as plain numbers, so the flag and message constants are checked along with the round
    // trip.
    EXPECT_EQ(back.uFlags, 7u);
    EXPECT_EQ(back.uCallbackMessage, 512u);
    EXPECT_EQ(back.hIcon, 0xFFFFFFFFu);
    EXPECT_EQ(back.szTip.Text(), nid.szTip.Text());
    EXPECT_EQ(back.Tip(), "Bytes received: 5 Bytes sent: 0");
    const auto tip = back.TipBytes();
    EXPECT_TRUE(std::equal(tip.begin(), tip.end(), bytes.begin() + shell::kSzTipOffset));
    // The NUL sits behind the 31 characters, and the padding after it is still spaces: TipBytes
    // keeps both, Tip() drops them.
    EXPECT_EQ(tip[31], 0);
    EXPECT_EQ(tip[63], ' ');
    EXPECT_EQ(back.Encode(), bytes);
}

TEST(NotifyIconData, TipIsEveryByteUpToTheFirstZeroOrAll64) {
    std::array<std::uint8_t, shell::kRecordSize> bytes{};
    // The values run from 0xC0 to 0xDF twice, so no zero ends the tip before its 64th byte, which
    // is 0xC0 + 31 = 0xDF.
    for (std::size_t i = 0; i < shell::kSzTipSize; ++i)
        bytes[shell::kSzTipOffset + i] = static_cast<std::uint8_t>(0xC0 + i % 32);
    const std::string all = NotifyIconData::Decode(bytes.data()).Tip();
    ASSERT_EQ(all.size(), 64u);
    // Cast first, because a plain char may be signed and would compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(all[0]), 0xC0);
    EXPECT_EQ(static_cast<unsigned char>(all[63]), 0xDF);
    bytes[shell::kSzTipOffset + 3] = 0;
    EXPECT_EQ(NotifyIconData::Decode(bytes.data()).Tip(), "\xC0\xC1\xC2");
}

}  // namespace
}  // namespace qm
