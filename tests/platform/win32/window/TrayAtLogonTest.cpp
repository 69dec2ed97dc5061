// The program started before the shell's tray was ready (from the Startup
// folder at logon): the icon comes with the tray, and until it does the
// window hides nowhere it cannot come back from.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "FormWindow.h"
#include "NotificationArea.h"
#include "ProgramFixture.h"
#include "Win32TestSupport.h"

namespace {

using qm::test::PumpFor;
using qm::test::PumpUntil;
using qm::win::NotificationArea;

class TrayAtLogon : public ::testing::Test {
  protected:
    void SetUp() override {
        p.kit.Create(*p.form);
        // The shell's tray, refusing every request until it is ready.
        p.kit.Tray().SetShellCall([this](DWORD message, NOTIFYICONDATAA*) {
            requests.push_back(message);
            return ready ? TRUE : FALSE;
        });
        ASSERT_TRUE(p.kit.Load());
        PumpFor(100);
        ASSERT_TRUE(IsWindowVisible(p.Window()));
        ASSERT_EQ(std::count(requests.begin(), requests.end(), DWORD{NIM_ADD}), 1);
        ASSERT_FALSE(p.kit.Tray().Present());
    }
    void TaskbarCreated() {
        SendMessageW(p.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    }
    // "&Hide" clicked.
    void Hide() {
        SendMessageW(p.kit.Window()->Control(qm::win::kIdCmdHide), BM_CLICK, 0, 0);
        PumpFor(100);
    }
    void Restore() {
        p.form->mPopRestore_Click();
        PumpFor(100);
    }
    bool OnTaskbarMinimized() const { return IsWindowVisible(p.Window()) && IsIconic(p.Window()); }
    bool HiddenInTray() const { return !IsWindowVisible(p.Window()); }

    // Before the program: its tray still calls the shell when it goes.
    std::vector<DWORD> requests;
    bool ready = false;
    qm::test::Program p{{qm::test::Adapter(1, "Wine loopback")}};
};

TEST_F(TrayAtLogon, WithoutAnIconHideAndMinimizeLeaveTheWindowOnTheTaskbar) {
    Hide();
    EXPECT_TRUE(OnTaskbarMinimized());
    Restore();
    EXPECT_FALSE(IsIconic(p.Window()));
    ShowWindow(p.Window(), SW_MINIMIZE);
    PumpFor(100);
    EXPECT_TRUE(OnTaskbarMinimized());
}

TEST_F(TrayAtLogon, TheTaskbarsComingAddsTheRefusedIconAndHideThenHidesToIt) {
    ready = true;
    TaskbarCreated();
    EXPECT_EQ(requests.back(), DWORD{NIM_ADD});
    EXPECT_TRUE(p.kit.Tray().Present());
    Hide();
    EXPECT_TRUE(HiddenInTray());
}

TEST_F(TrayAtLogon, ARefusedAddIsTriedAgainUntilTheShellTakesIt) {
    const std::size_t before = requests.size();
    // Ready now, with no TaskbarCreated (the tray came up between two tries).
    ready = true;
    ASSERT_TRUE(PumpUntil([&] { return p.kit.Tray().Present(); },
                          static_cast<int>(NotificationArea::kRetryMs) * 3));
    EXPECT_GT(requests.size(), before);
    Hide();
    EXPECT_TRUE(HiddenInTray());
}

TEST_F(TrayAtLogon, AHiddenWindowWhoseIconCannotGoBackComesBackMinimized) {
    ready = true;
    TaskbarCreated();
    Hide();
    ASSERT_TRUE(HiddenInTray());
    // The shell restarted, and its new tray refuses the icon.
    ready = false;
    TaskbarCreated();
    PumpFor(100);
    EXPECT_FALSE(p.kit.Tray().Present());
    EXPECT_TRUE(OnTaskbarMinimized());
    EXPECT_EQ(p.kit.GetWindowState(), qm::WindowState::Minimized);
    // Once the tray takes it, the icon is back and Hide hides again.
    ready = true;
    TaskbarCreated();
    Restore();
    Hide();
    EXPECT_TRUE(HiddenInTray());
}

}  // namespace
