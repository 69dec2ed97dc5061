#pragma once

#include <windows.h>

// The focus in a window that is not a dialog, moved as a dialog moves it.
namespace qm::win {

class DialogFocus {
  public:
    // A message of window's that moves the focus; true when it is answered,
    // with its result in result. first: the control that takes the focus when
    // none had it.
    bool Message(HWND window, HWND first, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT& result);

  private:
    HWND m_focus = nullptr;
};

}  // namespace qm::win
