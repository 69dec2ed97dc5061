#include <windows.h>

#include <windowsx.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "EventBoundary.h"
#include "ToolkitImpl.h"
#include "Trace.h"

namespace qm::win {

namespace {

// A real pointer movement comes through the queue with the input's own
// position. The shell's callback is sent from the shell's thread, or carries
// the number of a mouse message where that position would be.
bool FromThePointer(HWND hwnd, LPARAM lParam) {
    if (InSendMessageEx(nullptr) != ISMEX_NOSEND) return false;
    const DWORD at = GetMessagePos();
    POINT pt{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    ScreenToClient(hwnd, &pt);
    return pt.x == GET_X_LPARAM(lParam) && pt.y == GET_Y_LPARAM(lParam);
}

}  // namespace

void Win32Toolkit::Impl::ComboChosen() {
    if (TraceOn()) TraceLine("index " + std::to_string(self.ComboListIndex()) + " chosen");
    events.Raise("Combo1_Click", &FormHandlers::Combo1_Click);
}

void Win32Toolkit::Impl::OnComboNotification(int code) {
    HWND combo = Control(kIdCombo1);
    switch (code) {
        case CBN_SELCHANGE:
            // Moving through the open list is no choice yet: the click comes
            // when the list closes on the new entry.
            if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0))
                comboPicked = true;
            else
                ComboChosen();
            break;
        case CBN_SELENDOK:
        case CBN_CLOSEUP:
            // Either may come first; the posted message arrives once the list is closed.
            if (comboPicked) PostMessageW(Hwnd(), kComboPicked, 0, 0);
            break;
        case CBN_SELENDCANCEL:
            comboPicked = false;
            break;
        case CBN_DROPDOWN:
            W().FitDroppedList();
            // The list shows once this returns.
            PostMessageW(Hwnd(), kDroppedListShown, 0, 0);
            break;
        default:
            break;
    }
}

void Win32Toolkit::Impl::FollowTray() {
    if (!window || window->Destroyed()) return;
    // Started once: setting it again on every refresh would put it off for ever.
    if (tray->AddPending() == retrying) return;
    retrying = !retrying;
    if (retrying)
        SetTimer(Hwnd(), kTrayRetryId, NotificationArea::kRetryMs, nullptr);
    else
        KillTimer(Hwnd(), kTrayRetryId);
}

void Win32Toolkit::Impl::OnTaskbarCreated() {
    tray->TaskbarCreated();
    FollowTray();
    // Hidden with no icon to bring it back: on the taskbar instead, minimized.
    HWND h = Hwnd();
    if (events.Loaded() && !tray->Present() && !IsWindowVisible(h)) {
        if (TraceOn()) TraceLine("window back minimized");
        ShowWindow(h, SW_SHOWMINNOACTIVE);
    }
}

bool Win32Toolkit::Impl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Nothing may unwind through the system's code that called the window.
    bool handled = false;
    RaiseEvent("window message", [&] { handled = Dispatch(message, wParam, lParam, result); });
    return handled;
}

bool Win32Toolkit::Impl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (taskbarCreated != 0 && message == taskbarCreated) {
        OnTaskbarCreated();
        return false;
    }
    switch (message) {
        case WM_TIMER:
            if (wParam == kTrayRetryId) {
                tray->RetryAdd();
                FollowTray();
            } else if (wParam == kTimer1Id) {
                events.Tick();
            } else {
                return false;
            }
            result = 0;
            return true;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (id == kIdCmdHide && code == BN_CLICKED) {
                events.Raise("cmdHide_Click", &FormHandlers::cmdHide_Click);
            } else if (id == kIdCmdExit && code == BN_CLICKED) {
                events.Raise("cmdExit_Click", &FormHandlers::cmdExit_Click);
            } else if (id == kIdCombo1) {
                OnComboNotification(code);
            } else {
                return false;
            }
            result = 0;
            return true;
        }
        case kDroppedListShown:
            W().KeepDroppedListOnScreen();
            result = 0;
            return true;
        case kComboPicked:
            // The list has closed on a new choice.
            if (!comboPicked) return true;
            comboPicked = false;
            ComboChosen();
            result = 0;
            return true;
        case WM_DPICHANGED:
            // The window has laid itself out; its icons and the tray's follow.
            artwork->SetDpi(HIWORD(wParam));
            window->SetArtwork(artwork.get());
            tray->IconsChanged();
            return false;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED)
                events.StateSeen(WindowState::Minimized);
            else if (wParam == SIZE_RESTORED)
                events.StateSeen(WindowState::Normal);
            return false;
        case WM_MOUSEMOVE: {
            // Only the shell's callback (uCallbackMessage 512 is this message)
            // reaches the event: a real pointer movement over the window at
            // column 514 or 517 would otherwise restore it or open the menu,
            // and one with the left button held on the top row (wParam 1,
            // the icon's uID) looks like the callback in every field.
            if (!tray->IsCallback(message, wParam, lParam) || FromThePointer(Hwnd(), lParam))
                return false;
            if (TraceOn()) TraceLine("callback " + std::to_string(static_cast<UINT>(lParam)));
            if (!events.ShellCallback(W().TwipsPerPixel(), message,
                                      static_cast<std::uint32_t>(wParam),
                                      static_cast<std::uint32_t>(lParam)))
                return false;
            result = 0;
            return true;
        }
        case WM_CONTEXTMENU: {
            // The list view passes its right click, the menu key and Shift+F10 up here.
            if (reinterpret_cast<HWND>(wParam) != Control(kIdLvInterfaceInfo) || !events.Loaded())
                return false;
            // (-1, -1): asked for from the keyboard.
            if (lParam == -1)
                listMenuAt = W().ListMenuPoint();
            else
                listMenuAt =
                    POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            events.Raise("lvInterfaceInfo_ContextMenu", &FormHandlers::lvInterfaceInfo_ContextMenu);
            result = 0;
            return true;
        }
        case WM_CLOSE:
            // The close box: the window goes only through an unload.
            self.Unload();
            result = 0;
            return true;
        case WM_DESTROY:
            // Also while the toolkit lets go of the window (its pointer is
            // already gone then); the timers go with the window either way.
            if (window && !window->Destroyed()) {
                KillTimer(Hwnd(), kTimer1Id);
                KillTimer(Hwnd(), kTrayRetryId);
            }
            retrying = false;
            if (loopRunning) PostQuitMessage(0);
            return false;
        default:
            return false;
    }
}

int Win32Toolkit::Run(FormHandlers& form) {
    Impl& d = *m_impl;
    // A program with a window shows its errors: standard error is read by nobody.
    int errors = 0;
    const EventErrorReporter before =
        SetEventErrorReporter([&d, &errors](const char* handler, const std::string& what) {
            ++errors;
            HWND owner = d.window && !d.window->Destroyed() ? d.window->Window() : nullptr;
            if (std::string(handler) == "Form_Load")
                ErrorBoxOver(owner, "Quillmere cannot start: " + what);
            else
                ErrorBoxOver(owner, "Quillmere: " + what + " (" + handler + ")");
        });
    struct Restore {
        const EventErrorReporter& before;
        ~Restore() { SetEventErrorReporter(before); }
    } restore{before};

    Create(form);
    // A window that could not load is no program to go on with: its unload
    // takes away what it made (the tray icon), and the loop never runs.
    if (!Load()) Unload();
    if (!d.events.Gone() && d.window && !d.window->Destroyed()) {
        d.loopRunning = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // Tab, the arrow keys and the access keys, as in a dialog.
            FormWindow* w = d.window.get();
            if (w && !w->Destroyed() && IsDialogMessageW(w->Window(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        d.loopRunning = false;
    }
    d.rows.list = nullptr;
    d.rows.window = nullptr;
    d.window.reset();
    return errors > 0 ? 1 : 0;
}

}  // namespace qm::win
