#pragma once

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cwctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "NotificationArea.h"
#include "NotifyIconData.h"
#include "RecordingForm.h"
#include "Toolkit.h"
#include "Win32Toolkit.h"

namespace qm::test {

// Dispatches the thread's messages for ms milliseconds.
inline void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Dispatches until cond holds or the bound passes; says which.
inline bool PumpUntil(const std::function<bool()>& cond, int boundMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpFor(10);
    }
    return true;
}

// For a timer that waits for a pop-up menu: the menu's window once it is
// open, the timer then stopped; null before. A menu that has not opened after
// 50 ticks never will: the timer stops and the menu mode ends.
inline HWND OpenMenuOnTick(UINT_PTR timer) {
    static int tries = 0;
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu && ++tries < 50) return nullptr;
    KillTimer(nullptr, timer);
    tries = 0;
    if (!menu) EndMenu();
    return menu;
}

// Chooses an open menu's item by its access key.
inline void PressInMenu(HWND menu, wchar_t key) {
    PostMessageW(menu, WM_KEYDOWN, static_cast<WPARAM>(std::towupper(key)), 1);
    PostMessageW(menu, WM_CHAR, key, 1);
}

// The text a report-view list shows in a cell (row from 0), as the control
// holds it.
inline std::wstring ListCellText(HWND list, int row, int column) {
    wchar_t text[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// An icon's width in pixels, as its bitmap holds it.
inline int IconWidth(HICON icon) {
    ICONINFO info{};
    GetIconInfo(icon, &info);
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return static_cast<int>(bitmap.bmWidth);
}

// The icon of the window's start-up, with picture (1-based), added to a shell
// that answers as answer does (by default, one that takes it), so that the
// shell's callbacks are the icon's. What Shell_NotifyIconA returned.
inline int AddTrayIcon(
    win::Win32Toolkit& kit, int picture,
    win::NotificationArea::ShellCall answer = [](DWORD, NOTIFYICONDATAA*) { return TRUE; }) {
    kit.Tray().SetShellCall(std::move(answer));
    NotifyIconData nid;
    nid.cbSize = shell::kRecordSize;
    nid.hWnd = kit.hWnd();
    nid.uID = 1;
    nid.uFlags = shell::kNifMessage | shell::kNifIcon | shell::kNifTip;
    nid.uCallbackMessage = 512;
    nid.hIcon = kit.ImageList1IconHandle(picture);
    return kit.Shell_NotifyIconA(shell::kNimAdd, nid.Encode().data());
}

}  // namespace qm::test
