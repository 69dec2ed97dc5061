/*
 * Checks the text that MakeDateTimeText gives for day numbers with a fraction for the time, under
 * different process locales. A guard sets the locale first, the text is made and compared, and the
 * guard's destructor puts "C" back for the next test. The locale is process-wide state, so the
 * guard must outlive every call that formats.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "DateTimeCases.h"
#include "NamedCases.h"
#include "PosixPlatform.h"
#include "TextCodec.h"

namespace qm::posix {
namespace {

using test_support::DateCase;
using test_support::PrintTo;

// 22 December 2026, 16:02:03.
constexpr double kAfternoon = 46378.0 + 57723.0 / 86400.0;

class InLocale {
  public:
    // A null return from setlocale leaves the locale as it was, so callers must look at ok before
    // they compare anything.
    InLocale(int category, const char* name) : ok(std::setlocale(category, name) != nullptr) {}
    // Resets every category, not just the one the constructor set, so a test may change others
    // while the guard lives.
    ~InLocale() { std::setlocale(LC_ALL, "C"); }
    const bool ok;
};

class LocaleDateTimeRules : public ::testing::TestWithParam<DateCase> {};

TEST_P(LocaleDateTimeRules, InTheCLocale) {
    InLocale c(LC_ALL, "C");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(ToUtf8(MakeDateTimeText()->Text(GetParam().value)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, LocaleDateTimeRules, ::testing::ValuesIn(test_support::kDateRules),
                         [](const auto& info) { return std::string(info.param.name); });

struct LocaleCase {
    const char* name;
    const char* locale;
    std::u16string text;
};

class LocaleDateTime : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleDateTime, IsDecodedFromTheLocalesCodeSet) {
    InLocale l(LC_ALL, GetParam().locale);
    if (!l.ok) GTEST_SKIP() << "no " << GetParam().locale << " locale (locales-all)";
    EXPECT_EQ(MakeDateTimeText()->Text(kAfternoon), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleDateTime,
    ::testing::Values(LocaleCase{"JapaneseEucJp", "ja_JP.eucJP",
                                 u"2026\u5E7412\u670822\u65E5 16\u664202\u520603\u79D2"},
                      LocaleCase{"JapaneseUtf8", "ja_JP.UTF-8",
                                 u"2026\u5E7412\u670822\u65E5 16\u664202\u520603\u79D2"},
                      LocaleCase{"GreekIso8859_7", "el_GR.ISO-8859-7",
                                 u"22/12/2026 04:02:03 \u03BC\u03BC"},
                      LocaleCase{"GermanUtf8", "de_DE.UTF-8", u"22.12.2026 16:02:03"},
                      LocaleCase{"FrenchUtf8", "fr_FR.UTF-8", u"22/12/2026 16:02:03"},
                      LocaleCase{"AmericanUtf8", "en_US.UTF-8", u"12/22/2026 04:02:03 PM"},
                      LocaleCase{"BritishUtf8", "en_GB.UTF-8", u"22/12/26 16:02:03"},
                      // Its time format ends in the zone's name, which the text leaves out.
                      LocaleCase{"TimeWithAZoneName", "anp_IN",
                                 u"22/12/26 04:02:03 \u0905\u092A\u0930\u093E\u0939\u094D\u0928"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleDateTimeText, FollowsTheCodeSetOfLcTimeNotOfLcCtype) {
    // Only LC_TIME becomes Greek here; LC_CTYPE is set apart from it below. In ISO-8859-7 each mu
    // is the byte 0xEC, while EUC-JP would read the pair 0xEC 0xEC as one two-byte character.
    InLocale time(LC_TIME, "el_GR.ISO-8859-7");
    if (!time.ok) GTEST_SKIP() << "no el_GR.ISO-8859-7 locale (locales-all)";
    ASSERT_NE(std::setlocale(LC_CTYPE, "ja_JP.eucJP"), nullptr);
    const auto text = MakeDateTimeText();
    EXPECT_EQ(text->Text(kAfternoon), u"22/12/2026 04:02:03 \u03BC\u03BC");
    // The same object follows a later change of LC_TIME.
    ASSERT_NE(std::setlocale(LC_TIME, "ja_JP.eucJP"), nullptr);
    // One day later, so the day turns from 22 to 23 and text kept from the call before could not
    // match.
    EXPECT_EQ(text->Text(kAfternoon + 1.0), u"2026\u5E7412\u670823\u65E5 16\u664202\u520603\u79D2");
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
    // The first value again, now with the C locale's form, so text remembered by value alone would
    // fail.
    EXPECT_EQ(text->Text(kAfternoon), u"12/22/26 16:02:03");
}

}  // namespace
}  // namespace qm::posix
