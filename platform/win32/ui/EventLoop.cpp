#include <exception>
#include <stdexcept>
#include <string>

#include "EventBoundary.h"
#include "ToolkitImpl.h"
#include "Trace.h"

namespace qm::win {

void Win32Toolkit::Impl::Raise(const char* name, void (FormHandlers::*handler)()) {
    if (!form || unloaded) return;
    FormHandlers* f = form;
    RaiseEvent(name, [f, handler] { (f->*handler)(); });
}

void Win32Toolkit::Impl::OnTick() {
    // No tick before Form_Load has returned, and none inside another one
    // (a message box in a tick runs a message loop).
    if (!loaded || ticking || unloaded) return;
    ticking = true;
    Raise("Timer1_Timer", &FormHandlers::Timer1_Timer);
    ticking = false;
}

void Win32Toolkit::Impl::OnStateChange(WindowState now) {
    if (now == state || unloaded) return;
    state = now;
    if (TraceOn()) TraceLine("state " + std::to_string(static_cast<int>(now)));
    Raise("Form_Resize", &FormHandlers::Form_Resize);
}

void Win32Toolkit::Impl::ComboChosen() {
    if (TraceOn()) TraceLine("index " + std::to_string(self.ComboListIndex()) + " chosen");
    Raise("Combo1_Click", &FormHandlers::Combo1_Click);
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
        default:
            break;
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
        tray->TaskbarCreated();
        return false;
    }
    switch (message) {
        case WM_TIMER:
            if (wParam != kTimer1Id) return false;
            OnTick();
            result = 0;
            return true;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (id == kIdCmdHide && code == BN_CLICKED) {
                Raise("cmdHide_Click", &FormHandlers::cmdHide_Click);
            } else if (id == kIdCmdExit && code == BN_CLICKED) {
                Raise("cmdExit_Click", &FormHandlers::cmdExit_Click);
            } else if (id == kIdCombo1) {
                OnComboNotification(code);
            } else {
                return false;
            }
            result = 0;
            return true;
        }
        case kComboPicked:
            // The list has closed on a new choice.
            if (!comboPicked) return true;
            comboPicked = false;
            ComboChosen();
            result = 0;
            return true;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED)
                OnStateChange(WindowState::Minimized);
            else if (wParam == SIZE_RESTORED)
                OnStateChange(WindowState::Normal);
            return false;
        case WM_MOUSEMOVE: {
            // Only the shell's callback (uCallbackMessage 512 is this message)
            // reaches the event: a real pointer movement over the window at
            // column 514 or 517 would otherwise restore it or open the menu.
            if (!tray->IsCallback(message, wParam, lParam)) return false;
            if (TraceOn()) TraceLine("callback " + std::to_string(static_cast<UINT>(lParam)));
            if (!form || unloaded) return false;
            DeliverShellCallback(*form, W().TwipsPerPixel(), message,
                                 static_cast<std::uint32_t>(wParam),
                                 static_cast<std::uint32_t>(lParam));
            result = 0;
            return true;
        }
        case WM_CLOSE:
            // The close box: the window goes only through an unload.
            self.Unload();
            result = 0;
            return true;
        case WM_DESTROY:
            KillTimer(Hwnd(), kTimer1Id);
            if (loopRunning) PostQuitMessage(0);
            return false;
        default:
            return false;
    }
}

int Win32Toolkit::Run(FormHandlers& form) {
    Create(form);
    Load();
    if (!m_impl->unloaded) {
        m_impl->loopRunning = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // Tab, the arrow keys and the access keys, as in a dialog.
            FormWindow* w = m_impl->window.get();
            if (w && !w->Destroyed() && IsDialogMessageW(w->Window(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        m_impl->loopRunning = false;
    }
    m_impl->rows.list = nullptr;
    m_impl->rows.window = nullptr;
    m_impl->window.reset();
    return 0;
}

}  // namespace qm::win
