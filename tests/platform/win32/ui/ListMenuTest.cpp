// The list's context menu on Win32: asked for with the right button, the
// menu key and Shift+F10; its checked items; the rows and the labels' tips
// the rates need.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormWindow.h"
#include "Win32TestSupport.h"
#include "Win32Toolkit.h"

namespace {

using qm::test::PumpFor;
using qm::test::PumpUntil;
using qm::test::RecordingForm;

// What the open menu showed, and the access key to press in it (0: Escape).
struct MenuSeen {
    std::vector<std::wstring> captions;
    std::vector<bool> checked;
    POINT place{};
};
// Global because a timer procedure gets no pointer to the test. SetUp empties the list, while a
// test that opens a menu sets g_press itself beforehand.
std::vector<MenuSeen> g_seen;
wchar_t g_press = 0;

// Runs from a timer tick while the menu's own message loop holds the test inside kit.ListMenu. A
// tick that finds no open menu does nothing; one that finds it notes the menu and then presses the
// key that ends it.
void CALLBACK PickWhenOpen(HWND, UINT, UINT_PTR id, DWORD) {
    HWND window = qm::test::OpenMenuOnTick(id);
    if (!window) return;
    MenuSeen seen;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        seen.captions.push_back(text);
        seen.checked.push_back(
            (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
    }
    RECT r{};
    GetWindowRect(window, &r);
    seen.place = POINT{r.left, r.top};
    // Noted before the key goes out, since the key closes the menu.
    g_seen.push_back(seen);
    if (g_press == 0) {
        PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
        return;
    }
    qm::test::PressInMenu(window, g_press);
}

class ListMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        g_seen.clear();
        kit.Create(form);
        kit.AddColumn(u"Parameter", 3000);
        kit.AddColumn(u"Value", 1600);
        for (const char16_t* label : {u"Name of the interface", u"Index of the interface"})
            kit.AddRow(label);
        kit.Load();
        kit.Show();
        PumpFor(100);
        list = kit.Window()->Control(qm::win::kIdLvInterfaceInfo);
        // The timer is set before the menu opens, because ListMenu does not return until a choice
        // is made or the menu is left. The menu's loop dispatches the ticks, though the timer
        // belongs to no window.
        form.inside["lvInterfaceInfo_ContextMenu"] = [this] {
            SetTimer(nullptr, 0, 50, PickWhenOpen);
            chosen.push_back(kit.ListMenu({{u"Show &rates", true}, {u"Rates in &bits", false}}));
        };
    }

    qm::win::Win32Toolkit kit;
    RecordingForm form;
    HWND list = nullptr;
    std::vector<int> chosen;
};

// Each SendMessage returns after its menu has closed, so g_press can be changed between them. The
// b picks the second item, which is given as 1, and Escape gives -1.
TEST_F(ListMenu, OpensWhereTheUserAskedWithItsItemsCheckedAndGivesTheChoice) {
    RECT r{};
    GetWindowRect(list, &r);
    const POINT click{r.left + 40, r.top + 30};
    // The list passes a right click up as WM_CONTEXTMENU at the pointer.
    g_press = L'b';
    SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list),
                 MAKELPARAM(click.x, click.y));
    // From the keyboard: (-1, -1), and the menu below the focused row.
    ListView_SetItemState(list, 1, LVIS_FOCUSED, LVIS_FOCUSED);
    g_press = 0;
    SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    // Another control's menu is not the list's.
    SendMessageW(kit.Window()->Window(), WM_CONTEXTMENU,
                 reinterpret_cast<WPARAM>(kit.Window()->Control(qm::win::kIdCombo1)), -1);

    EXPECT_EQ(form.Count("lvInterfaceInfo_ContextMenu"), 2);
    EXPECT_EQ(chosen, (std::vector<int>{1, -1}));
    ASSERT_EQ(g_seen.size(), 2u);
    for (const MenuSeen& seen : g_seen) {
        EXPECT_EQ(seen.captions, (std::vector<std::wstring>{L"Show &rates", L"Rates in &bits"}));
        EXPECT_EQ(seen.checked, (std::vector<bool>{true, false}));
    }
    EXPECT_EQ(g_seen[0].place.x, click.x);
    EXPECT_EQ(g_seen[0].place.y, click.y);
    RECT row{};
    // The message reads from left which rectangle is wanted and answers in the list's client
    // coordinates, hence the conversion to the screen's before the comparison.
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    POINT below{0, row.bottom};
    ClientToScreen(list, &below);
    EXPECT_EQ(g_seen[1].place.y, below.y);
    EXPECT_GT(g_seen[1].place.x, r.left);
}

TEST_F(ListMenu, TheMenuKeyAndShiftF10OpenItFromTheKeyboard) {
    // SendInput types into whatever has the focus, so the list must have it, in the foreground
    // window, before a key is pressed.
    SetForegroundWindow(kit.Window()->Window());
    SetFocus(list);
    PumpFor(100);
    g_press = 0;
    // Presses the keys in order and releases them in reverse: Shift down, F10 down, F10 up, Shift
    // up. A single SendInput call keeps other input from falling in between.
    auto press = [](std::vector<WORD> keys) {
        std::vector<INPUT> inputs;
        for (WORD k : keys) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = k;
            inputs.push_back(in);
        }
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = *it;
            in.ki.dwFlags = KEYEVENTF_KEYUP;
            inputs.push_back(in);
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    };
    press({VK_APPS});
    // The keys are only queued, so messages are pumped until the handler has noted its choice. The
    // first menu must be gone before Shift+F10 is pressed, or the open menu would get those keys.
    EXPECT_TRUE(PumpUntil([&] { return chosen.size() == 1; }, 3000));
    press({VK_SHIFT, VK_F10});
    EXPECT_TRUE(PumpUntil([&] { return chosen.size() == 2; }, 3000));
    EXPECT_EQ(form.Count("lvInterfaceInfo_ContextMenu"), 2);
}

TEST_F(ListMenu, RowsGoAndTheLabelsShowTheirTips) {
    // The kit counts rows from 1 and the list from 0: the 7 goes into the second row, which
    // becomes the list's row 0 once the first is removed.
    kit.ListItems().SetSubItem(2, u"7");
    kit.RemoveRow(1);
    ASSERT_EQ(kit.ListItems().Count(), 1);
    EXPECT_EQ(qm::test::ListCellText(list, 0, 0), L"Index of the interface");
    EXPECT_EQ(qm::test::ListCellText(list, 0, 1), L"7");
    EXPECT_THROW(kit.RemoveRow(2), std::out_of_range);

    EXPECT_EQ(kit.Window()->LabelTips(), nullptr);  // none until a tip is given
    kit.SetToolTip(qm::Label::lblRecv, u"lo: 0 B/s\neth0: 1.00 kB/s");
    HWND tips = kit.Window()->LabelTips();
    ASSERT_NE(tips, nullptr);
    wchar_t text[128] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = kit.Window()->Window();
    tool.uId = reinterpret_cast<UINT_PTR>(kit.Window()->Control(qm::win::kIdLblRecv));
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), L"lo: 0 B/s\r\neth0: 1.00 kB/s");

    const std::int64_t first = kit.Milliseconds();
    Sleep(40);
    // The 10 ms of slack allow for a clock that moves in coarse steps.
    EXPECT_GE(kit.Milliseconds(), first + 30);
    EXPECT_TRUE(kit.DecimalSeparator() == u'.' || kit.DecimalSeparator() == u',');
}

}  // namespace
