/*
 * Checks how bytes are decoded to UTF-16 and UTF-8 is encoded to bytes under the C and C.UTF-8
 * locales. Tables of cases run through two helpers, which rely on the caller having set the locale
 * already. One test starts this same program again to see which conversion modules a fresh process
 * maps.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "LocaleText.h"
#include "PosixPlatform.h"

namespace qm::posix {
namespace {

// Runs a test under a locale and puts the C locale back.
class InLocale {
  public:
    explicit InLocale(const char* name) : ok(std::setlocale(LC_ALL, name) != nullptr) {}
    ~InLocale() { std::setlocale(LC_ALL, "C"); }
    const bool ok;
};

struct DecodeCase {
    const char* name;
    // A std::string, so a case can hold NUL bytes; such literals need the s suffix, or they would
    // end at the first NUL.
    std::string bytes;
    std::u16string text;
};

void ExpectDecodes(const std::vector<DecodeCase>& cases) {
    // One decoder serves all the cases, so a sequence cut short in one must not spill into the
    // next: "ok\xE2\x82" comes right before a case that starts with a whole character.
    auto decoder = MakeAnsiDecoder();
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(decoder->Decode(bytes), c.text) << c.name;
    }
}

using namespace std::string_literals;

// Each byte above 0x7F becomes its own U+FFFD, so C3 A9 gives two, and NULs stay in the text and
// count towards its length.
TEST(Decoder, CLocaleIsAscii) {
    InLocale c("C");
    ASSERT_TRUE(c.ok);
    ExpectDecodes({
        {"empty", "", u""},
        {"ascii", "eth0: Ethernet", u"eth0: Ethernet"},
        {"nul padding", "lo\0\0\0"s, u"lo\0\0\0"s},
        {"nul inside", "a\0b"s, u"a\0b"s},
        {"high byte", "a\x80z", u"a\uFFFDz"},
        {"two high bytes", "\xC3\xA9", u"\uFFFD\uFFFD"},
        {"all of 0x7F", "\x7F", u"\x7F"},
    });
}

// A bad sequence costs one U+FFFD per byte and swallows nothing after it: E2 82 at the end gives
// two, and the z after a lone C3 survives.
TEST(Decoder, Utf8Locale) {
    InLocale u("C.UTF-8");
    if (!u.ok) GTEST_SKIP() << "no C.UTF-8 locale on this system";
    ExpectDecodes({
        {"ascii", "br0: bridge", u"br0: bridge"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone lead byte", "a\xC3z", u"a\uFFFDz"},
        {"stray continuation", "\x80", u"\uFFFD"},
        {"invalid byte", "\xFF\xFE", u"\uFFFD\uFFFD"},
        {"cut at the end", "ok\xE2\x82", u"ok\uFFFD\uFFFD"},
        {"nul after text", "\xC3\xA9\0\0"s, u"\u00E9\0\0"s},
    });
}

// The gconv modules /proc/self/maps shows, one per line.
std::string LoadedConversionModules() {
    std::ifstream maps("/proc/self/maps");
    std::string line, found;
    while (std::getline(maps, line)) {
        // Asking for ".so" after the directory leaves out glibc's gconv-modules.cache, which can
        // be mapped from there without any module being loaded.
        const auto at = line.find("/gconv/");
        if (at != std::string::npos && line.find(".so", at) != std::string::npos)
            found += line.substr(at) + "\n";
    }
    return found;
}

// A module loaded once stays mapped for the life of the window; in a UTF-8 or
// ASCII locale glibc converts by itself. Checked in a fresh run of this test
// alone: other tests may have loaded a module into this process.
TEST(Decoder, DecodesInAUtf8OrAsciiLocaleWithoutLoadingAConversionModule) {
    // The variable is set only in the child started below. That run does the checks and returns,
    // so it never forks again.
    if (const char* locale = std::getenv("QM_FRESH_LOCALE")) {
        std::setlocale(LC_ALL, locale);
        const std::vector<std::uint8_t> bytes{'c', 'a', 'f', 0xC3, 0xA9, 0xFF};
        const bool utf8 = std::string(locale) == "C.UTF-8";
        // In UTF-8, C3 A9 is one character and FF one U+FFFD; in ASCII all three bytes are
        // replaced.
        EXPECT_EQ(MakeAnsiDecoder()->Decode(bytes),
                  utf8 ? u"caf\u00E9\uFFFD" : u"caf\uFFFD\uFFFD\uFFFD");
        EXPECT_FALSE(MakeDateTimeText()->Text(45000.5).empty());
        // Must come after the decoding and the date text, since a module would be loaded by their
        // conversions.
        EXPECT_EQ(LoadedConversionModules(), "");
        return;
    }
    for (const char* locale : {"C.UTF-8", "C"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) continue;
        std::setlocale(LC_ALL, "C");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("QM_FRESH_LOCALE", locale, 1);
            // exec replaces the process image, so modules mapped in the parent are gone. The
            // filter must match this test's name exactly: one that matches nothing runs no tests
            // and still exits 0.
            execl(
                "/proc/self/exe", "posix_platform_tests",
                "--gtest_filter=Decoder.DecodesInAUtf8OrAsciiLocaleWithoutLoadingAConversionModule",
                static_cast<char*>(nullptr));
            // Reached only when execl fails. The non-zero status fails the parent's check, and
            // _exit skips the exit handlers and buffered output inherited from the parent.
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << locale;
    }
}

struct EncodeCase {
    const char* name;
    std::string utf8;
    // The limit is in bytes, not characters.
    std::size_t max;
    std::string bytes;
};

void ExpectEncodes(const std::vector<EncodeCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(detail::EncodeForLocale(c.utf8, c.max), c.bytes) << c.name;
}

// One question mark stands for a whole character, however long: C3 A9 and the four-byte emoji each
// give one.
TEST(Encoder, CLocaleMarksWhatAsciiLacks) {
    InLocale c("C");
    ASSERT_TRUE(c.ok);
    ExpectEncodes({
        {"ascii", "eth0: Ethernet", 256, "eth0: Ethernet"},
        {"accent", "caf\xC3\xA9", 256, "caf?"},
        {"emoji", "a\xF0\x9F\x98\x80z", 256, "a?z"},
        {"stray byte", "a\xFFz", 256, "a?z"},
        {"lead without its continuation", "\xC3: lo", 256, "?: lo"},
        {"cut", "abcdef", 4, "abcd"},
    });
}

// The limit never splits a character: "caf" plus two bytes makes 5, over the limit of 4, so only 3
// bytes remain. An overlong slash gives two marks, never "/".
TEST(Encoder, Utf8LocaleKeepsCharactersWhole) {
    InLocale u("C.UTF-8");
    if (!u.ok) GTEST_SKIP() << "no C.UTF-8 locale on this system";
    ExpectEncodes({
        {"accent", "caf\xC3\xA9", 256, "caf\xC3\xA9"},
        {"cut before a two-byte character", "caf\xC3\xA9", 4, "caf"},
        {"euro fits", "\xE2\x82\xAC", 3, "\xE2\x82\xAC"},
        {"stray byte", "a\xFFz", 256, "a?z"},
        {"lead without its continuation", "\xC3: lo", 256, "?: lo"},
        {"overlong slash", "\xC0\xAF.", 256, "??."},
    });
}

}  // namespace
}  // namespace qm::posix
