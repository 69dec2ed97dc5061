/*
 * Checks the conversions between UTF-8 and UTF-16, the validity test beside them and the cut at a
 * field's first NUL. Well-formed text goes both ways unchanged; broken text still converts, with
 * replacement characters in the place of what could not be read, and IsValidUtf8 refuses it.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextCodec.h"

namespace qm {
namespace {

TEST(TextCodec, Utf8AndUtf16BothWays) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ascii", "eth0", u"eth0"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"empty", "", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToU16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8) << c.name;
        EXPECT_TRUE(IsValidUtf8(c.utf8)) << c.name;
    }
}

TEST(TextCodec, BrokenInputBecomesReplacementCharacters) {
    // A complete but forbidden sequence gives one U+FFFD, as F4 90 80 80 does, while E2 82 cut off
    // at the end gives one for each byte. A lead followed by no continuation is replaced alone,
    // and the next byte is read afresh.
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"cut short at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"lead of no sequence", "\xF8z", u"\uFFFDz"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"lead before a plain byte keeps it", "\xC3: lo", u"\uFFFD: lo"},
        {"lead before another lead", "\xE2\xC3\xA9", u"\uFFFD\u00E9"},
        {"overlong NUL", "a\xC0\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xE0\x80\xAF", u"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToU16(c.utf8), c.utf16) << c.name;
        EXPECT_FALSE(IsValidUtf8(c.utf8)) << c.name;
    }
    EXPECT_FALSE(IsValidUtf8("a\x80z"));
    EXPECT_FALSE(IsValidUtf8("a\xE2\x82"));
    EXPECT_FALSE(IsValidUtf8("\xC3z"));
    EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(TextCodec, AFixedFieldShowsUpToItsFirstNul) {
    // The explicit length keeps the NUL and the text after it in the view.
    EXPECT_EQ(UpToFirstNul(std::u16string_view(u"eth0\0junk", 9)), u"eth0");
    EXPECT_EQ(UpToFirstNul(std::u16string_view(u"no nul")), u"no nul");
    EXPECT_EQ(UpToFirstNul(std::string_view("\0a", 2)), "");
}

}  // namespace
}  // namespace qm
