#include "DropDown.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "SystemMetrics.h"

namespace qm::win {

namespace {

// What the open list keeps beside an entry's text, each side, at 96 dpi.
constexpr int kDroppedTextMargin = 3;

}  // namespace

void SizeComboField(HWND combo, int height) {
    // The closed field is as high as its font makes it unless told: the
    // design's height is what it must be, on every screen.
    // What the field is told and what it reports need not be the same
    // measure (Wine adds its border to one), so the step goes from the first.
    auto field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT r;
        GetWindowRect(combo, &r);
        const int off = height - (r.bottom - r.top);
        if (off == 0 || field + off <= 0) return;
        field += off;
        SendMessageW(combo, CB_SETITEMHEIGHT, WPARAM(-1), field);
    }
}

void FitDroppedList(HWND combo, UINT dpi) {
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    int widest = 0;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n <= 0) continue;
        text.assign(static_cast<std::size_t>(n) + 1, L'\0');
        const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                         reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        if (got > 0 && GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(got), &size))
            widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    // The list's margins beside the text, its border, and its scroll bar when
    // it holds more than it shows.
    int extra =
        2 * MulDiv(kDroppedTextMargin, static_cast<int>(dpi), 96) + 2 * MetricAt(SM_CXEDGE, dpi);
    if (count > kComboVisibleItems) extra += MetricAt(SM_CXVSCROLL, dpi);
    RECT field;
    GetWindowRect(combo, &field);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(combo, MONITOR_DEFAULTTONEAREST), &info);
    const int screen = info.rcWork.right - info.rcWork.left;
    const int width = std::min(std::max<int>(widest + extra, field.right - field.left), screen);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void KeepDroppedListOnScreen(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!GetComboBoxInfo(combo, &info) || !info.hwndList || !IsWindowVisible(info.hwndList)) return;
    RECT list;
    GetWindowRect(info.hwndList, &list);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(info.hwndList, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    int dx = 0;
    if (list.right > area.right) dx = area.right - list.right;
    if (list.left + dx < area.left) dx = area.left - list.left;
    if (dx != 0)
        SetWindowPos(info.hwndList, nullptr, list.left + dx, list.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qm::win
