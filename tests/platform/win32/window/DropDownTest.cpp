// Combo1 as a user of a machine with dozens of adapters meets it: the open
// list wide enough to tell long descriptions apart, and reached by its
// frame's access key.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormWindow.h"
#include "ProgramFixture.h"
#include "Win32Screenshot.h"
#include "Win32TestSupport.h"

namespace {

using qm::test::PumpFor;

// Forty descriptions as Windows lists them: filters stacked on adapters, and
// the WAN Miniports.
std::vector<qm::fake::Row> LongTable() {
    const char* adapters[] = {
        "Intel(R) Ethernet Connection (7) I219-V",
        "Intel(R) Wi-Fi 6 AX201 160MHz",
        "Microsoft Wi-Fi Direct Virtual Adapter #2",
        "Hyper-V Virtual Ethernet Adapter #3",
    };
    const char* filters[] = {
        "-WFP Native MAC Layer LightWeight Filter-0000",
        "-QoS Packet Scheduler-0000",
        "-WFP 802.3 MAC Layer LightWeight Filter-0000",
        "-Npcap Packet Driver (NPCAP)-0000",
        "-Native WiFi Filter Driver-0000",
        "-Virtual WiFi Filter Driver-0000",
        "",
    };
    std::vector<qm::fake::Row> rows;
    std::uint32_t index = 1;
    // Four adapters times seven endings give 28 rows with indexes 1 to 28; the empty ending yields
    // the bare adapter's own description.
    for (const char* a : adapters)
        for (const char* f : filters)
            rows.push_back(qm::test::Adapter(index++, std::string(a) + f));
    const char* miniports[] = {"IKEv2",
                               "IP",
                               "IPv6",
                               "L2TP",
                               "Network Monitor",
                               "PPPOE",
                               "PPTP",
                               "SSTP",
                               "IP)-WFP Native MAC Layer LightWeight Filter-0000",
                               "IPv6)-QoS Packet Scheduler-0000",
                               "Network Monitor)-Npcap Packet "
                               "Driver (NPCAP)-0000",
                               "SSTP)-Kernel Debug Network Adapter"};
    for (const char* m : miniports) {
        // The twelve names here bring the 28 rows to 40, the count that SetUp asserts and
        // ExpectEveryEntryWhole loops over. Change the lists and those numbers together.
        if (rows.size() == 40) break;
        const std::string name = std::string(m);
        // A name that already holds a closing parenthesis gets no second one: "IP" becomes "WAN
        // Miniport (IP)", and "IP)-WFP ..." becomes "WAN Miniport (IP)-WFP ...".
        rows.push_back(qm::test::Adapter(
            index++, "WAN Miniport (" + name + (name.find(')') == std::string::npos ? ")" : "")));
    }
    return rows;
}

// Measures in the control's own font, since a DC from GetDC starts with the system font and would
// give another width. The old font goes back in before the DC is released.
int TextWidth(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// CB_GETLBTEXTLEN leaves out the terminating null, so the buffer has one character more, and the
// count that CB_GETLBTEXT returns trims it again: 4 characters need a buffer of 5 and end as 4.
// The index must be a valid one, because CB_ERR would be taken for a length.
std::wstring Entry(HWND combo, int i) {
    std::wstring text(
        static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) +
            1,
        L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                                      reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

RECT WorkArea(HWND w) {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// Holds a loaded but not yet shown form over the 40 rows. A test shows and places the window
// itself before it calls Open, since the list's position follows the field's.
class DropDown : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window and its controls come from Create and the entries from Load, so the combo is
        // looked up and counted after both.
        p.kit.Create(*p.form);
        ASSERT_TRUE(p.kit.Load());
        combo = p.kit.Window()->Control(qm::win::kIdCombo1);
        ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 40);
        PumpFor(100);
    }
    void TearDown() override {
        // Closes the list while the form and its toolkit still exist; p is destroyed after
        // TearDown.
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        PumpFor(50);
    }
    // Opens the list as a click on the field does; its window.
    HWND Open() {
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        PumpFor(300);
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        GetComboBoxInfo(combo, &info);
        return IsWindowVisible(info.hwndList) ? info.hwndList : nullptr;
    }
    // Every entry shows whole: its text and the list's margins fit the list's
    // room beside its scroll bar. The list stays within the screen.
    void ExpectEveryEntryWhole(HWND list) {
        RECT client, outer, field;
        GetClientRect(list, &client);
        GetWindowRect(list, &outer);
        GetWindowRect(combo, &field);
        const RECT area = WorkArea(list);
        int widest = 0;
        for (int i = 0; i < 40; ++i) {
            const std::wstring e = Entry(combo, i);
            const int w = TextWidth(combo, e);
            widest = std::max(widest, w);
            // The client area leaves out the scroll bar and starts at 0, so its right edge is the
            // room for text. With 2 pixels for margins, a client width of 300 takes text up to 298
            // wide.
            EXPECT_LE(w + 2, client.right) << "cut: " << std::string(e.begin(), e.end());
        }
        // The descriptions are wider than the closed field: the list grew.
        EXPECT_GT(widest, field.right - field.left);
        EXPECT_GE(outer.left, area.left);
        EXPECT_LE(outer.right, area.right);
    }

    qm::test::Program p{LongTable()};
    HWND combo = nullptr;
};

TEST_F(DropDown, TheOpenListIsAsWideAsItsWidestEntry) {
    p.kit.Show();
    PumpFor(200);
    HWND list = Open();
    ASSERT_NE(list, nullptr) << "the list did not open";
    ExpectEveryEntryWhole(list);
    RECT window, shown;
    GetWindowRect(p.Window(), &window);
    GetWindowRect(list, &shown);
    RECT both;
    // The list is a window of its own and may reach past the form, so the shot covers the
    // rectangle around both.
    UnionRect(&both, &window, &shown);
    qm::test::SaveScreenShot(both, "win32-drop-down-list");
}

TEST_F(DropDown, TheOpenListStaysOnTheScreenBesideItsRightEdge) {
    p.kit.Show();
    const RECT area = WorkArea(p.Window());
    RECT window;
    GetWindowRect(p.Window(), &window);
    // Puts the window's right edge on the work area's: a window 500 wide on an area ending at 1920
    // goes to x 1420. SWP_NOSIZE makes the two zero sizes count for nothing.
    SetWindowPos(p.Window(), nullptr, area.right - (window.right - window.left), area.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    PumpFor(200);
    HWND list = Open();
    ASSERT_NE(list, nullptr) << "the list did not open";
    ExpectEveryEntryWhole(list);
    RECT shown;
    GetWindowRect(list, &shown);
    RECT both;
    // Read again, as the earlier rectangle is from before the move.
    GetWindowRect(p.Window(), &window);
    UnionRect(&both, &window, &shown);
    qm::test::SaveScreenShot(both, "win32-drop-down-list-right");
}

// Alt+S, the S of "&Select Interface": the focus goes to the drop-down, as on
// a dialog, from wherever it was, in the program's own message loop.
struct AccessKey {
    int focus = 0;  // the control id of the focus after the key
    // Counts the timer ticks that found the window; 4 means the focus was read.
    int step = 0;
};
// A timer callback gets no pointer of the caller's, so the test hands its record over here.
AccessKey* g_key = nullptr;

void Press(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [vk, down] : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // One call for the whole sequence keeps other input from slipping in between the keys.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void CALLBACK AltS(HWND, UINT, UINT_PTR id, DWORD) {
    HWND w = FindWindowW(qm::win::kWindowClass, nullptr);
    // A tick before the window exists uses up no step.
    if (!w) return;
    switch (g_key->step++) {
        case 0:
            // Injected keys go to the foreground window. The focus starts on the Hide button, so
            // that finding it on the drop-down later is the key's doing.
            SetForegroundWindow(w);
            SetFocus(GetDlgItem(w, qm::win::kIdCmdHide));
            break;
        case 1:
            Press({{VK_MENU, true}, {'S', true}, {'S', false}, {VK_MENU, false}});
            break;
        // An idle tick, which gives the message loop time to handle the keys before the focus is
        // read.
        case 2:
            break;
        default:
            g_key->focus = GetDlgCtrlID(GetFocus());
            qm::test::SaveWindowShot(w, "win32-alt-s");
            // The timer stops before the close is posted, so no further tick posts another.
            KillTimer(nullptr, id);
            PostMessageW(w, WM_CLOSE, 0, 0);
            break;
    }
}

TEST(AccessKeys, AltSMovesTheFocusToTheDropDown) {
    qm::test::Program q{LongTable()};
    AccessKey key;
    g_key = &key;
    // The timer belongs to the thread, not to a window, and ticks once Run dispatches messages.
    // Closing the window in the last step is what lets Run return.
    SetTimer(nullptr, 0, 300, AltS);
    EXPECT_EQ(q.kit.Run(*q.form), 0);
    g_key = nullptr;
    ASSERT_GE(key.step, 4) << "the program ended before the key";
    EXPECT_EQ(key.focus, qm::win::kIdCombo1);
}

}  // namespace
