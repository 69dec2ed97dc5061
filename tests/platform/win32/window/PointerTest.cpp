// A real pointer over the window never reaches the tray's handler, however
// much it looks like the icon's callback: a drag with the left button held
// along the client area's top row at columns 512 to 526 (wParam 1 is the
// icon's uID, lParam the column: 514 a left release, 517 a right one).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <thread>

#include "Artwork.h"
#include "RecordingForm.h"
#include "Win32TestSupport.h"
#include "Win32Toolkit.h"

namespace {

using qm::test::PumpFor;

// Drags seen by the window: mouse moves with the left button held on the top row.
LRESULT CALLBACK NoteDrag(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR data) {
    if (message == WM_MOUSEMOVE && wParam == MK_LBUTTON && HIWORD(lParam) == 0 &&
        LOWORD(lParam) >= 512 && LOWORD(lParam) <= 526)
        ++*reinterpret_cast<int*>(data);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Mouse(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof(in));
}

TEST(Pointer, ADragAlongTheTopRowRaisesNoTrayEventWhileTheIconsCallbackDoes) {
    qm::win::Win32Toolkit kit;
    qm::test::RecordingForm form;
    kit.Create(form);
    kit.Load();
    kit.Show();
    HWND w = qm::win::FromHandle32<HWND>(kit.hWnd());
    ASSERT_EQ(qm::test::AddTrayIcon(kit, 1), 1);
    // As wide as a window at 144 dpi and more, whatever this screen's.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 700, 400, SWP_SHOWWINDOW);
    SetForegroundWindow(w);
    PumpFor(200);
    int drags = 0;
    SetWindowSubclass(w, &NoteDrag, 1, reinterpret_cast<DWORD_PTR>(&drags));

    POINT at{510, 0};
    ClientToScreen(w, &at);
    SetCursorPos(at.x, at.y);
    PumpFor(100);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    PumpFor(50);
    for (int column = 512; column <= 526; ++column) {
        POINT p{column, 0};
        ClientToScreen(w, &p);
        SetCursorPos(p.x, p.y);
        PumpFor(30);
    }
    Mouse(MOUSEEVENTF_LEFTUP);
    PumpFor(100);
    RemoveWindowSubclass(w, &NoteDrag, 1);

    EXPECT_GT(drags, 0) << "the drag never reached the window";
    EXPECT_TRUE(form.mouseX.empty());
    EXPECT_EQ(form.Count("Form_MouseMove"), 0);
    // The icon's own callback, from the shell's thread, still arrives.
    std::thread shell([w] { SendMessageW(w, 512, 1, 517); });
    qm::test::PumpUntil([&] { return !form.mouseX.empty(); }, 3000);
    shell.join();
    ASSERT_EQ(form.mouseX.size(), 1u);
    EXPECT_FLOAT_EQ(form.mouseX[0], static_cast<float>(517 * kit.TwipsPerPixelX()));
}

}  // namespace
