/*
 * Turns design places in twips into pixel positions, fits labels to their captions, and sizes and
 * centres the window. The scale and the resolution come from the caller, and DpiOf supplies the
 * resolution of a given window. User32 functions that not every Windows has are looked up at run
 * time, with an older call as the fallback. Centring reads the window's present size, so it
 * belongs after sizing.
 */
#include "DpiLayout.h"

#include <algorithm>

#include "User32.h"

namespace qm::win {

using namespace design;

UINT DpiOf(HWND hwnd) {
    using ForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = UserEntry<ForWindow>("GetDpiForWindow");
    // Without the entry point, without a window, or when it reports 0, the device context's
    // horizontal resolution is used, and 96 if that gives nothing either.
    if (forWindow && hwnd) {
        if (UINT dpi = forWindow(hwnd)) return dpi;
    }
    HDC dc = GetDC(hwnd);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(hwnd, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE CaptionSize(HWND label, const std::wstring& caption) {
    // Measured as the label draws it: a narrowed face's glyphs can run past
    // the sum of their advances, and the last one would be cut.
    HDC dc = GetDC(label);
    // A fresh context does not hold the label's font, so it is selected for measuring and the old
    // one put back before release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only grows r to the text. DT_NOPREFIX counts an ampersand as a
    // character of its own.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void PlaceControl(HWND control, const Twips& frame, const Twips& place, double twipsPerPixel) {
    // Frame and place are added in twips and converted once, so their roundings do not add up.
    const design::Pixels p =
        ToPixels(Twips{frame.left + place.left, frame.top + place.top, place.width, place.height},
                 twipsPerPixel);
    SetWindowPos(control, nullptr, p.left, p.top, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeToCaption(HWND label) {
    wchar_t text[64];
    // At most 63 characters are read and measured, as the buffer also holds the terminator.
    GetWindowTextW(label, text, 64);
    const SIZE size = CaptionSize(label, text);
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeValueLabel(HWND label, const Twips& frame, const Twips& place, double twipsPerPixel) {
    wchar_t caption[64];
    GetWindowTextW(label, caption, 64);
    const SIZE size = CaptionSize(label, caption);
    const int room = ToPixels(frame.width - place.left - kValueLabelClearance, twipsPerPixel);
    // The caption may widen the label up to room, but never below its design width. With a design
    // width of 80 and room for 100, a caption of 120 gives 100 and one of 50 gives 80. Should room
    // be less than the design width, the design width wins.
    const int width = std::max(ToPixels(place.width, twipsPerPixel), std::min<int>(size.cx, room));
    RECT r;
    GetWindowRect(label, &r);
    // Skipping an unchanged width spares the label a needless resize when its value is updated.
    if (width != r.right - r.left)
        SetWindowPos(label, nullptr, 0, 0, width, ToPixels(place.height, twipsPerPixel),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeClientArea(HWND window, int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    RECT frame{0, 0, width, height};
    using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = UserEntry<ForDpi>("AdjustWindowRectExForDpi");
    if (adjustForDpi)
        adjustForDpi(&frame, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The adjusted rectangle starts left of and above zero, so the outer size is the difference of
    // its edges, not right and bottom alone.
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the window really got may differ from the computed one (its
    // borders follow the screen the system last placed it on): the client
    // area is what must come out right.
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    // A client rectangle starts at 0,0, so right and bottom are its size. If 300 was asked for and
    // 296 came out, the outer width grows by 4.
    const int dx = width - client.right;
    const int dy = height - client.bottom;
    if (dx != 0 || dy != 0)
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dx,
                     outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnWorkArea(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT& area = info.rcWork;
    // The work area's own origin is added because a second monitor need not start at zero: for an
    // area from 1920 to 3840 and a window 400 wide, left is 1920 + 760 = 2680.
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qm::win
