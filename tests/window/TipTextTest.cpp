/*
 * Checks the tray tip built from two byte totals, first as UTF-16 text and then as bytes of the
 * encoded notify-icon record. The parameterized cases go through both views, and the last test
 * counts the padding behind the longest possible totals. In the record the tip takes bytes 24 to
 * 87, 64 in all, shared by text, NUL and blanks.
 */
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "NotifyIconData.h"
#include "TextCodec.h"
#include "Texts.h"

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
    ASSERT_FALSE(tip.empty());
    EXPECT_EQ(tip.back(), u'\0');
    // The first NUL found must also be the last character, which rules out a second one inside the
    // text.
    EXPECT_EQ(tip.find(u'\0'), tip.size() - 1);
    EXPECT_EQ(ToUtf8(tip.substr(0, tip.size() - 1)), GetParam().text);
}

TEST_P(TipTextTest, ShellReceivesTheTextANulAndSpaces) {
    NotifyIconData nid;
    nid.szTip = TipText(GetParam().received, GetParam().sent);
    const auto bytes = nid.Encode();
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

TEST(TipText, LargestTotalsTake49CharactersAndLeave14Spaces) {
    NotifyIconData nid;
    const std::u16string tip = TipText(4294967295u, 4294967295u);
    // 16 + 10 + 13 + 10 = 49 characters for the labels and two ten-digit totals, plus the NUL; 64
    // - 50 leaves the 14 blanks counted below.
    EXPECT_EQ(tip.size(), 50u);
    nid.szTip = tip;
    const auto bytes = nid.Encode();
    std::size_t spaces = 0;
    for (std::size_t i = 24 + 50; i < 88; ++i) spaces += bytes[i] == ' ';
    EXPECT_EQ(bytes[24 + 49], 0);
    EXPECT_EQ(spaces, 14u);
}

}  // namespace
}  // namespace qm
