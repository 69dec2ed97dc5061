// The Win32 toolkit's events as the window relies on them: the shell's
// callback, the timer, the close box, the window states, the pop-up menu and
// the access keys.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>
#include <string>
#include <vector>

#include "Artwork.h"
#include "EventBoundary.h"
#include "FormWindow.h"
#include "SystemMetrics.h"
#include "Win32TestSupport.h"
#include "Win32Toolkit.h"

namespace {

using qm::WindowState;
using qm::test::AddTrayIcon;
using qm::test::IconWidth;
using qm::test::PumpFor;
using qm::test::PumpUntil;
using qm::test::RecordingForm;
using qm::win::FromHandle32;

// Drives a real window with sent, posted and pumped messages and checks what reaches a form that
// records its events. Each test gets its own toolkit and form; it calls Create, then Load, and
// often Show, or lets Run do the whole course. The form's inside map holds code to run within a
// named handler, so that a test can act while an event is still being handled. Ticks come by
// message, so tests that do not call Run have to pump for them.
class Toolkit : public ::testing::Test {
  protected:
    HWND Window() const { return FromHandle32<HWND>(kit.hWnd()); }
    void AddIcon() { ASSERT_EQ(AddTrayIcon(kit, 1), 1); }
    qm::win::Win32Toolkit kit;
    RecordingForm form;
};

TEST_F(Toolkit, TheShellsCallbackArrivesAsAMouseMoveOfTheMouseMessageInTwips) {
    kit.Create(form);
    kit.Load();
    const double tpp = kit.TwipsPerPixelX();
    // Before the icon is added, nothing is its callback.
    SendMessageW(Window(), 512, 1, 514);
    EXPECT_TRUE(form.mouseX.empty());
    AddIcon();
    // The shell's form: uID in wParam, the mouse message in lParam.
    SendMessageW(Window(), 512, 1, 514);
    SendMessageW(Window(), 512, 1, 517);
    ASSERT_EQ(form.mouseX.size(), 2u);
    // At 96 dpi tpp is 1440 / 96 = 15, so the left button's release, 514, arrives as 7710 and the
    // right button's, 517, as 7755.
    EXPECT_FLOAT_EQ(form.mouseX[0], static_cast<float>(514 * tpp));
    EXPECT_FLOAT_EQ(form.mouseX[1], static_cast<float>(517 * tpp));
    EXPECT_DOUBLE_EQ(tpp, 1440.0 / qm::win::DpiOf(Window()));
}

// WM_MOUSEMOVE is 512, the icon's own callback number, and MK_LBUTTON is 1, its uID, so only
// lParam tells such a move from a callback: row 300 in the high word makes it 300 * 65536 + 514 =
// 19661314 and not the bare 514.
TEST_F(Toolkit, ThePointerMovingOverTheWindowRaisesNoTrayEvent) {
    kit.Create(form);
    kit.Load();
    AddIcon();
    // Columns that read as a release of the left or the right button, with
    // and without a button held; the last one is another icon's.
    for (int column : {514, 515, 517})
        for (WPARAM keys : {WPARAM{0}, WPARAM{MK_LBUTTON}})
            SendMessageW(Window(), WM_MOUSEMOVE, keys, MAKELPARAM(column, 300));
    SendMessageW(Window(), 512, 2, 514);
    EXPECT_TRUE(form.mouseX.empty());
}

TEST_F(Toolkit, AMoveToAScreenOfAnotherResolutionLaysTheWindowOutAgain) {
    kit.Create(form);
    kit.Load();
    kit.AddColumn(u"Parameter", 3000);
    const UINT dpi = qm::win::DpiOf(Window()) == 144 ? 96 : 144;
    RECT suggested{10, 10, 500, 500};
    SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    const double tpp = 1440.0 / dpi;
    EXPECT_DOUBLE_EQ(kit.TwipsPerPixelX(), tpp);
    RECT client;
    GetClientRect(Window(), &client);
    // At 144 dpi tpp is 10: 6480 gives 648, and 7245 gives 724.5, which lround takes up to 725.
    // The suggested 490 by 490 pixels must not decide the size.
    EXPECT_EQ(client.right, std::lround(6480 / tpp));
    EXPECT_EQ(client.bottom, std::lround(7245 / tpp));
    HWND hide = kit.Window()->Control(qm::win::kIdCmdHide);
    RECT r;
    GetWindowRect(hide, &r);
    MapWindowPoints(HWND_DESKTOP, Window(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, std::lround(5160 / tpp));
    EXPECT_EQ(r.right - r.left, std::lround(1215 / tpp));
    EXPECT_EQ(
        SendMessageW(kit.Window()->Control(qm::win::kIdLvInterfaceInfo), LVM_GETCOLUMNWIDTH, 0, 0),
        std::lround(3000 / tpp));
    // The shell's callback is converted with the new screen's twips per pixel.
    AddIcon();
    SendMessageW(Window(), 512, 1, 514);
    ASSERT_EQ(form.mouseX.size(), 1u);
    EXPECT_FLOAT_EQ(form.mouseX[0], static_cast<float>(514 * tpp));
}

// The window's and the tray's icons at the new screen's sizes.
TEST_F(Toolkit, AMoveToAScreenOfAnotherResolutionReloadsTheIcons) {
    kit.Create(form);
    kit.Load();
    std::vector<HICON> shown;
    // The answer keeps the icon handle of each shell call: shown[0] comes from this add, shown[1]
    // from the call that WM_DPICHANGED brings about.
    ASSERT_EQ(AddTrayIcon(kit, 3,
                          [&shown](DWORD, NOTIFYICONDATAA* nid) {
                              shown.push_back(nid->hIcon);
                              return TRUE;
                          }),
              1);
    const UINT dpi = qm::win::DpiOf(Window()) == 192 ? 96 : 192;
    RECT suggested{10, 10, 500, 500};
    SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    const int small = qm::win::MetricAt(SM_CXSMICON, dpi);
    const auto icon = [this](WPARAM which) {
        return reinterpret_cast<HICON>(SendMessageW(Window(), WM_GETICON, which, 0));
    };
    EXPECT_EQ(IconWidth(icon(ICON_SMALL)), small);
    EXPECT_EQ(IconWidth(icon(ICON_BIG)), qm::win::MetricAt(SM_CXICON, dpi));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(IconWidth(shown[1]), small);
    EXPECT_NE(shown[1], shown[0]);
    // The picture stays the same.
    EXPECT_EQ(kit.ImageList1IconHandle(3), qm::win::ToHandle32(shown[1]));
}

TEST_F(Toolkit, TheTimerTicksOnlyAfterTheLoadHandlerHasReturned) {
    // A message loop inside the load handler, as a message box runs one.
    form.inside["Form_Load"] = [] { PumpFor(700); };
    kit.Create(form);
    kit.Load();
    // Nothing is pumped between Load and this check, so a tick counted here could only have come
    // during the 700 ms inside the handler.
    EXPECT_EQ(form.Count("Timer1_Timer"), 0);
    EXPECT_TRUE(PumpUntil([&] { return form.Count("Timer1_Timer") >= 2; }, 3000));
}

TEST_F(Toolkit, TheCloseBoxUnloadsOnceAndTheTimerStopsWithTheWindow) {
    kit.Create(form);
    kit.Load();
    kit.Show();
    HWND h = Window();
    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(form.Count("Form_Unload"), 1);
    EXPECT_FALSE(IsWindow(h));
    const int ticks = form.Count("Timer1_Timer");
    PumpFor(500);
    EXPECT_EQ(form.Count("Timer1_Timer"), ticks);
    // A second unload, now of a closed window, must not raise the event again.
    kit.Unload();
    EXPECT_EQ(form.Count("Form_Unload"), 1);
}

TEST_F(Toolkit, TheUsersMinimizeAndRestoreResizeOnceEach) {
    kit.Create(form);
    kit.Load();
    kit.Show();
    PumpFor(100);
    ShowWindow(Window(), SW_MINIMIZE);
    PumpFor(100);
    // Exactly one also shows that creating, loading and first showing the window raised no resize.
    EXPECT_EQ(form.Count("Form_Resize"), 1);
    EXPECT_EQ(kit.GetWindowState(), WindowState::Minimized);
    ShowWindow(Window(), SW_RESTORE);
    PumpFor(100);
    EXPECT_EQ(form.Count("Form_Resize"), 2);
    EXPECT_EQ(kit.GetWindowState(), WindowState::Normal);
}

TEST_F(Toolkit, AHiddenMinimizedWindowComesBackInNormalState) {
    // Hides the window from within the resize event that the minimize raises, so the later change
    // to Normal meets a window that is both hidden and minimized.
    form.inside["Form_Resize"] = [this] {
        if (kit.GetWindowState() == WindowState::Minimized) kit.Hide();
    };
    kit.Create(form);
    kit.Load();
    kit.Show();
    PumpFor(100);
    kit.SetWindowState(WindowState::Minimized);
    PumpFor(100);
    EXPECT_FALSE(IsWindowVisible(Window()));
    kit.SetWindowState(WindowState::Normal);
    kit.Show();
    PumpFor(100);
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_FALSE(IsIconic(Window()));
    // One for the minimize and one for the restore; hiding and showing add none.
    EXPECT_EQ(form.Count("Form_Resize"), 2);
}

// Chooses the menu's item by its access key once the menu is open.
void CALLBACK PressWhenOpen(HWND, UINT, UINT_PTR id, DWORD) {
    // OpenMenuOnTick gives null until the menu's window exists and stops the timer when it hands
    // it over, so the key is pressed once.
    if (HWND menu = qm::test::OpenMenuOnTick(id)) qm::test::PressInMenu(menu, L'e');
}

TEST_F(Toolkit, ThePopupMenuRunsTheChosenItemBeforeItReturns) {
    kit.Create(form);
    kit.Load();
    kit.Show();
    PumpFor(100);
    // Set before PopupMenu, which does not return while the menu is open; the menu's own message
    // loop dispatches the ticks. With no window given, Windows picks the timer's id and hands it
    // to the callback.
    SetTimer(nullptr, 0, 100, PressWhenOpen);
    kit.PopupMenu();
    EXPECT_EQ(form.Count("mPopExit_Click"), 1);
    EXPECT_EQ(form.Count("mPopRestore_Click"), 0);
}

TEST_F(Toolkit, AnErrorInAHandlerStopsAtTheBoundaryAndTheTicksGoOn) {
    // The last error is kept outside the fixture, so one left by an earlier test has to go first.
    qm::ResetEventErrors();
    form.inside["Timer1_Timer"] = [] { throw std::runtime_error("boom"); };
    kit.Create(form);
    kit.Load();
    EXPECT_TRUE(PumpUntil([&] { return form.Count("Timer1_Timer") >= 2; }, 3000));
    EXPECT_EQ(qm::LastEventError(), "Timer1_Timer: boom");
}

TEST_F(Toolkit, TheAccessKeysClickTheirButtonsInTheMessageLoop) {
    // Alt+H clicks "&Hide"; Alt+X clicks "E&xit", whose handler ends the loop.
    form.inside["Form_Load"] = [this] {
        kit.Show();
        // Bit 29 of lParam says that Alt is held. Both messages wait in the queue until Run
        // reaches its loop, and they keep their order: x ends the loop, so h must come first.
        PostMessageW(Window(), WM_SYSCHAR, 'h', 1 << 29);
        PostMessageW(Window(), WM_SYSCHAR, 'x', 1 << 29);
    };
    form.inside["cmdExit_Click"] = [this] { kit.Unload(); };
    EXPECT_EQ(kit.Run(form), 0);
    EXPECT_EQ(form.Count("cmdHide_Click"), 1);
    EXPECT_EQ(form.Count("cmdExit_Click"), 1);
    EXPECT_EQ(form.Count("Form_Unload"), 1);
}

TEST_F(Toolkit, AnUnloadInsideTheLoadHandlerEndsTheProgramWithoutALoop) {
    form.inside["Form_Load"] = [this] { kit.Unload(); };
    // A Run that still entered its loop would hang here, with no window left to end it.
    EXPECT_EQ(kit.Run(form), 0);
    EXPECT_EQ(form.Count("Form_Unload"), 1);
    EXPECT_EQ(form.Count("Timer1_Timer"), 0);
}

}  // namespace
