#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "Artwork.h"
#include "EventBoundary.h"
#include "FormWindow.h"
#include "NotificationArea.h"
#include "Win32Toolkit.h"

// What the toolkit keeps between calls; shared by the toolkit's operations
// (Win32Toolkit.cpp) and its message handling (EventLoop.cpp).
namespace qm::win {

// The error message box, modal to owner when it is shown, else to the
// thread's windows; one at a time.
void ErrorBoxOver(HWND owner, const std::string& text);

class ListViewRows final : public ListRows {
  public:
    HWND list = nullptr;
    FormWindow* window = nullptr;
    int Count() const override;
    void SetSubItem(int row, const std::u16string& text) override;
};

struct Win32Toolkit::Impl {
    explicit Impl(Win32Toolkit& owner) : self(owner) {}

    Win32Toolkit& self;
    FormEvents events;
    std::unique_ptr<FormWindow> window;
    std::unique_ptr<Artwork> artwork;
    std::unique_ptr<NotificationArea> tray;
    ListViewRows rows;
    UINT taskbarCreated = 0;

    bool loopRunning = false;
    bool shownOnce = false;
    bool retrying = false;  // the tray's retry timer runs
    // SetForegroundWindow came while the window was hidden: it takes the
    // foreground when it is shown next.
    bool activatePending = false;
    // Where the user asked for the list's menu, in screen pixels.
    POINT listMenuAt{};
    // The user moved through the open list to another entry.
    bool comboPicked = false;
    static constexpr UINT kComboPicked = WM_APP + 1;
    static constexpr UINT kDroppedListShown = WM_APP + 2;

    FormWindow& W() const;
    HWND Hwnd() const { return W().Window(); }
    HWND Control(ControlId id) const { return W().Control(id); }

    void OnComboNotification(int code);
    // The retry timer runs while the shell has refused the icon.
    void FollowTray();
    void OnTaskbarCreated();
    void ComboChosen();
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

}  // namespace qm::win
