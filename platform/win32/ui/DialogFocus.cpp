#include "DialogFocus.h"

namespace qm::win {

bool DialogFocus::Message(HWND window, HWND first, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT& result) {
    switch (message) {
        case WM_NEXTDLGCTL: {
            // As a dialog takes it: Wine's dialog manager asks for a frame's
            // access key with it.
            HWND to = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
            if (to && IsChild(window, to)) SetFocus(to);
            result = 0;
            return true;
        }
        case WM_ACTIVATE:
            // Like a dialog: the control that had the focus gets it back.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(window, f)) m_focus = f;
                return false;
            }
            SetFocus(m_focus && IsWindow(m_focus) ? m_focus : first);
            result = 0;
            return true;
        default:
            return false;
    }
}

}  // namespace qm::win
