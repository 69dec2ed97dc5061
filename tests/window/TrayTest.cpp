/*
 * Tests how the window answers callbacks from its tray icon, from decoding the event value up to
 * restoring, the popup menu and exit. TrayEventCode is tested alone with plain numbers; the other
 * tests start a window on the fake toolkit, hide it where needed, send a callback and compare the
 * log entries written since then. The order of those entries is part of what is checked, so a log
 * position has to be taken after the setup and before the callback.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "NamedCases.h"
#include "WindowFixture.h"

namespace qm::test {
namespace {

using test_support::PrintTo;

using fake::FakeToolkit;
using fake::MenuChoice;
using fake::Row;

// One input for TrayEventCode with the code expected; an empty code means that the input must give
// none.
struct CodeCase {
    const char* name;
    float X;
    int scaleMode;
    double twipsPerPixel;
    std::optional<std::int32_t> code;
};

class TrayEventCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TrayEventCodeTest, Decodes) {
    EXPECT_EQ(TrayEventCode(GetParam().X, GetParam().scaleMode, GetParam().twipsPerPixel),
              GetParam().code);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// In twips the value is divided by the twips per pixel: 7710 / 15 gives 514. In pixels the 15.0 is
// ignored, so 517 stays 517. Halves go to the even neighbour: 7717.5 / 15 = 514.5 gives 514, while
// 515.5 gives 516. OddScreen has a scale with no exact binary form, so only rounding to the
// nearest brings back 514. NaN, a scale of zero and a value beyond 32 bits give no code.
INSTANTIATE_TEST_SUITE_P(
    Values, TrayEventCodeTest,
    ::testing::Values(CodeCase{"Twips15", 514 * 15.0f, kScaleTwips, 15.0, 514},
                      CodeCase{"Twips12", 517 * 12.0f, kScaleTwips, 12.0, 517},
                      CodeCase{"Twips10", 515 * 10.0f, kScaleTwips, 10.0, 515},
                      CodeCase{"OddScreen", static_cast<float>(514 * (1440.0 / 110.0)), kScaleTwips,
                               1440.0 / 110.0, 514},
                      CodeCase{"Pixels", 517.0f, kScalePixels, 15.0, 517},
                      CodeCase{"HalfGoesToEvenDown", 514.5f * 15.0f, kScaleTwips, 15.0, 514},
                      CodeCase{"HalfGoesToEvenUp", 515.5f * 15.0f, kScaleTwips, 15.0, 516},
                      CodeCase{"PixelsHalfToEven", 2.5f, kScalePixels, 15.0, 2},
                      CodeCase{"NegativeHalf", -0.5f, kScalePixels, 15.0, 0},
                      CodeCase{"NegativeOneAndAHalf", -1.5f, kScalePixels, 15.0, -2},
                      CodeCase{"NearestBelow", 514.4f, kScalePixels, 15.0, 514},
                      CodeCase{"NearestAbove", 514.6f, kScalePixels, 15.0, 515},
                      CodeCase{"NotANumber", kNaN, kScaleTwips, 15.0, std::nullopt},
                      CodeCase{"NoTwips", 7710.0f, kScaleTwips, 0.0, std::nullopt},
                      CodeCase{"BeyondInt32", 1e20f, kScalePixels, 15.0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A window hidden to the tray, waiting for the shell's callback.
class TrayCodeTest : public WindowTest,
                     public ::testing::WithParamInterface<std::tuple<std::uint32_t, double>> {};

TEST_P(TrayCodeTest, OnlyReleasesAndDoubleClickAct) {
    const auto [code, twips] = GetParam();
    // Set before Start, so that the window lives with this scale from its first event on.
    toolkit.twipsPerPixel = twips;
    Start({Nic(1, "card")});
    toolkit.ClickHide();
    ASSERT_FALSE(toolkit.visible);
    ASSERT_EQ(toolkit.windowState, WindowState::Minimized);
    // Taken after the hide, so the entries compared below come from the callback alone.
    const std::size_t from = LogSize();

    toolkit.TrayCallback(code);
    const std::vector<std::string> after = LogSince(from);
    // Both the single release and the double click restore: the state goes back to normal first,
    // then the window comes to the foreground and is shown.
    if (code == 514 || code == 515) {
        EXPECT_EQ(after, (std::vector<std::string>{"state 0", "foreground", "show"}));
        EXPECT_TRUE(toolkit.visible);
        EXPECT_EQ(toolkit.windowState, WindowState::Normal);
        EXPECT_EQ(toolkit.foregroundCalls, std::vector<std::uint32_t>{FakeToolkit::kHandle});
    } else if (code == 517) {
        // The popup comes after the foreground call. No choice is set here, so the window stays
        // hidden.
        EXPECT_EQ(after, (std::vector<std::string>{"foreground", "popup"}));
        EXPECT_FALSE(toolkit.visible);
    } else {
        EXPECT_TRUE(after.empty());
        EXPECT_FALSE(toolkit.visible);
    }
}

// Range leaves out its end: codes 512 to 521 at two scales make 20 tests.
INSTANTIATE_TEST_SUITE_P(Codes, TrayCodeTest,
                         ::testing::Combine(::testing::Range<std::uint32_t>(512, 522),
                                            ::testing::Values(15.0, 12.0)),
                         [](const auto& info) {
                             // Names such as 514At15; the scale is cut to an integer because a
                             // test name can't hold a decimal point.
                             return std::to_string(std::get<0>(info.param)) + "At" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

TEST_F(WindowTest, RestoreFromAShownWindowKeepsItShown) {
    Start({Nic(1, "card")});
    const std::size_t from = LogSize();
    toolkit.TrayCallback(shell::kWmLButtonUp);
    // No "state 0" entry here, unlike after a hide: the window is not minimized, so its state is
    // left alone.
    EXPECT_EQ(LogSince(from), (std::vector<std::string>{"foreground", "show"}));
    EXPECT_TRUE(toolkit.visible);
}

TEST_F(WindowTest, MenuRestoreRunsInsideThePopup) {
    Start({Nic(1, "card")});
    toolkit.ClickHide();
    // The choice has to be set before the callback, because the popup delivers it within that same
    // call. That is why the restore entries follow "popup" in one log slice.
    toolkit.nextMenuChoice = MenuChoice::Restore;
    const std::size_t from = LogSize();
    toolkit.TrayCallback(shell::kWmRButtonUp);
    EXPECT_EQ(LogSince(from),
              (std::vector<std::string>{"foreground", "popup", "state 0", "foreground", "show"}));
    EXPECT_TRUE(toolkit.visible);
}

TEST_F(WindowTest, MenuExitDeletesTheIconAndUnloads) {
    Start({Nic(1, "card")});
    toolkit.ClickHide();
    toolkit.nextMenuChoice = MenuChoice::Exit;
    toolkit.TrayCallback(shell::kWmRButtonUp);
    EXPECT_TRUE(toolkit.unloaded);
    EXPECT_FALSE(toolkit.TrayPresent());
    // The delete must be the last request to the shell; a later one could put the icon back.
    EXPECT_EQ(toolkit.shellRequests.back().dwMessage, shell::kNimDelete);
}

TEST_F(WindowTest, ClosingTheMenuWithoutAChoiceDoesNothing) {
    Start({Nic(1, "card")});
    toolkit.ClickHide();
    toolkit.TrayCallback(shell::kWmRButtonUp);
    EXPECT_EQ(toolkit.popupCount, 1);
    EXPECT_FALSE(toolkit.visible);
    EXPECT_FALSE(toolkit.unloaded);
}

TEST_F(WindowTest, HideMinimizesAndHidesWhileTheTrayFollows) {
    Row r = Nic(1, "card");
    Start({r});
    toolkit.ClickHide();
    EXPECT_EQ(toolkit.windowState, WindowState::Minimized);
    EXPECT_FALSE(toolkit.visible);
    EXPECT_TRUE(toolkit.TrayPresent());

    // The same row is served again with a higher counter, so the tip must show 10 received even
    // though the window is hidden.
    r.inOctets = 10;
    TickWith({r});
    EXPECT_EQ(toolkit.TrayIcon(), 2);
    EXPECT_EQ(toolkit.TrayTip(), "Bytes received: 10 Bytes sent: 0");
    EXPECT_EQ(toolkit.recvCaption, u"10");
}

TEST_F(WindowTest, UserMinimizingHidesToo) {
    Start({Nic(1, "card")});
    toolkit.UserMinimizes();
    EXPECT_FALSE(toolkit.visible);
    // The hide must happen once, not again as a result of the state change that it answers.
    EXPECT_EQ(toolkit.hideCount, 1);
}

TEST_F(WindowTest, DoubleClickSequenceEndsShown) {
    Start({Nic(1, "card")});
    toolkit.ClickHide();
    // The shell reports a double click as release, double click, release. Each of the three codes
    // restores, hence three foreground calls, and the last ones must leave an already shown window
    // shown.
    for (std::uint32_t code : {514u, 515u, 514u}) toolkit.TrayCallback(code);
    EXPECT_TRUE(toolkit.visible);
    EXPECT_EQ(toolkit.windowState, WindowState::Normal);
    EXPECT_EQ(toolkit.foregroundCalls.size(), 3u);
}

struct ExitCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*exit)(FakeToolkit&);
};

class ExitTest : public WindowTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, DeletesTheIconOnceAndUnloads) {
    Start({Nic(1, "card")});
    GetParam().exit(toolkit);
    EXPECT_TRUE(toolkit.unloaded);  // the cancel flag stayed unset
    EXPECT_EQ(toolkit.unloadEvents, 1);
    EXPECT_FALSE(toolkit.TrayPresent());
    // Two requests come before the delete, so a second delete on the way out would make four.
    ASSERT_EQ(toolkit.shellRequests.size(), 3u);
    const auto& del = toolkit.shellRequests.back();
    EXPECT_EQ(del.dwMessage, shell::kNimDelete);
    // The shell finds an icon by window handle and ID together, so the delete has to carry both.
    EXPECT_EQ(del.record.hWnd, FakeToolkit::kHandle);
    EXPECT_EQ(del.record.uID, 1u);

    // After the unload a tick must no longer reach the source; an unchanged read count shows it.
    const int reads = source->reads;
    toolkit.Tick();
    EXPECT_EQ(source->reads, reads);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitTest,
    ::testing::Values(ExitCase{"ExitButton", [](FakeToolkit& t) { t.ClickExit(); }},
                      ExitCase{"CloseBox", [](FakeToolkit& t) { t.CloseBox(); }},
                      ExitCase{"MenuExit",
                               [](FakeToolkit& t) {
                                   t.nextMenuChoice = MenuChoice::Exit;
                                   t.TrayCallback(shell::kWmRButtonUp);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::test
