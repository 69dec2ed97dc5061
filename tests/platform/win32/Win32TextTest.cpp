/*
 * Checks the decoder of ANSI bytes and the message box. The box needs two threads: the reader
 * meets a source that is not supported and blocks in its box on one of them, while the test finds
 * that window, collects its controls into a Seen through Child, and posts OK. Tests that the code
 * page or a missing display rules out are skipped.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "CIpHelper.h"
#include "Win32Platform.h"
#include "Win32Screenshot.h"

namespace qm::win {
namespace {

std::u16string Decode(const std::vector<std::uint8_t>& bytes) {
    return Win32AnsiDecoder().Decode(bytes);
}

TEST(Win32Decoder, KeepsAsciiAndNulsAndGivesNothingForNoBytes) {
    std::vector<std::uint8_t> ascii;
    std::u16string expected;
    for (int b = 0; b < 0x80; ++b) {
        ascii.push_back(static_cast<std::uint8_t>(b));
        expected.push_back(static_cast<char16_t>(b));
    }
    EXPECT_EQ(Decode(ascii), expected);
    EXPECT_EQ(Decode({}), u"");
    // The length is passed because the literal's first NUL would otherwise end the expected text
    // after one character.
    EXPECT_EQ(Decode({'a', 0, 0, 'b'}), std::u16string(u"a\0\0b", 4));
}

TEST(Win32Decoder, ASingleByteCodePageGivesOneCharacterPerByte) {
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    // In a multi-byte page one byte may be just the start of a character, so the count of 256
    // would not hold.
    if (info.MaxCharSize != 1)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " is multi-byte";
    std::vector<std::uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    const std::u16string text = Decode(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(text[0], u'\0');
    EXPECT_EQ(text[0xFF], Decode({0xFF})[0]);
}

TEST(Win32Decoder, WesternCodePageGivesItsOwnCharacters) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    struct Case {
        std::uint8_t byte;
        char16_t character;
    } cases[] = {{0x80, u'\u20AC'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}};
    for (const auto& c : cases) EXPECT_EQ(Decode({c.byte}), std::u16string(1, c.character));
}

// The box as the user sees it: its caption, its text and its visible controls.
struct Seen {
    bool found = false;
    std::wstring caption, text;
    std::vector<std::wstring> buttons;
    int icons = 0;
};

BOOL CALLBACK Child(HWND child, LPARAM param) {
    auto& seen = *reinterpret_cast<Seen*>(param);
    if (!IsWindowVisible(child)) return TRUE;
    wchar_t cls[64] = {}, text[256] = {};
    GetClassNameW(child, cls, 64);
    GetWindowTextW(child, text, 256);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (lstrcmpiW(cls, L"Button") == 0) {
        seen.buttons.push_back(text);
    } else if (lstrcmpiW(cls, L"Static") == 0) {
        // The kind of a static control is a number in the style's low bits, so it is masked out
        // and compared whole, not tested as a flag.
        if ((style & SS_TYPEMASK) == SS_ICON) {
            if (SendMessageW(child, STM_GETICON, 0, 0) != 0) ++seen.icons;
        } else if (text[0] != L'\0') {
            seen.text = text;
        }
    }
    return TRUE;
}

bool UnderWineWithoutDisplay() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    // With no buffer the call returns the room needed, so 0 means that DISPLAY is not set.
    return wine && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0;
}

TEST(Win32MessageBoxTest, TheReaderShowsItsMessageWithOneOkAndNoIcon) {
    if (UnderWineWithoutDisplay()) GTEST_SKIP() << "Wine has no display to show a box on";
    // A library that cannot be bound answers 50, so the reader's one message shows.
    auto source = std::make_shared<Win32IfTableSource>(L"qm-no-such-library.dll", "GetIfTable");
    CIpHelper helper(Seams{source, MakeMessageBox(), MakeAnsiDecoder()});
    std::atomic<bool> returned{false};
    long count = -1;
    // The box blocks the thread that shows it until it is answered. returned is atomic because the
    // loop below reads it while this thread runs; count is a plain long and is read after the
    // join.
    std::thread reader([&] {
        count = helper.Interfaces()->Count();
        returned = true;
    });

    Seen seen;
    HWND box = nullptr;
    // Until the box shows or the reader returns: a busy machine may take its
    // time, and giving up early would leave the box waiting for nobody.
    for (int i = 0; i < 2400 && box == nullptr && !returned; ++i) {
        // #32770 is the window class of system dialogs. The 2400 rounds of 50 ms make about two
        // minutes.
        box = FindWindowW(L"#32770", L"Quillmere");
        if (box == nullptr) Sleep(50);
    }
    if (box != nullptr) {
        seen.found = true;
        wchar_t caption[64] = {};
        GetWindowTextW(box, caption, 64);
        seen.caption = caption;
        EnumChildWindows(box, Child, reinterpret_cast<LPARAM>(&seen));
        // Still waiting for the user.
        Sleep(300);
        qm::test::SaveWindowShot(box, "win32-message-box");
        EXPECT_FALSE(returned);
        // Posted, not sent, so that this thread does not wait for the box's thread to handle it.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    // Joined before the assertions: a failing ASSERT leaves the test, and destroying a thread that
    // is still joinable ends the program.
    reader.join();

    ASSERT_TRUE(seen.found) << "no message box appeared";
    EXPECT_EQ(seen.caption, L"Quillmere");
    EXPECT_EQ(seen.text, L"IP Helper is not supported by this system.");
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(seen.icons, 0);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace qm::win
