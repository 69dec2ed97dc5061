#pragma once

#include <cstdint>

// The road of a click on the tray icon: the desktop's icon (ITrayIcon) tells
// its TrayIconListener, the notification area, which turns the click into the
// shell's callback of the icon's record and tells its NotificationAreaListener,
// the toolkit, which raises the window's handler.
namespace qm::qt {

// What the notification area tells the toolkit, in the shell's terms.
class NotificationAreaListener {
  public:
    virtual ~NotificationAreaListener() = default;
    // What the shell sends to the record's hWnd: its callback message, its uID
    // and the mouse message over the icon (WM_LBUTTONUP, WM_RBUTTONUP ...).
    virtual void ShellCallback(std::uint32_t callbackMessage, std::uint32_t uID,
                               std::uint32_t mouseMessage) = 0;
    // An item of the menu that the tray host draws itself was chosen.
    virtual void MenuRestore() = 0;
    virtual void MenuExit() = 0;
    // The tray that held the icon has gone; the icon waits for the next one.
    virtual void TrayGone() = 0;
};

// What one icon on the desktop reports, in the desktop's terms.
class TrayIconListener {
  public:
    virtual ~TrayIconListener() = default;
    // A click, as the mouse message that it stands for.
    virtual void IconClicked(std::uint32_t mouseMessage) = 0;
    // An item of the menu that the host draws.
    virtual void RestoreChosen() = 0;
    virtual void ExitChosen() = 0;
};

}  // namespace qm::qt
