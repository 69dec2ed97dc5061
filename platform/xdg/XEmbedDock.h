#pragma once

#include <cstdint>

#include <QRect>

class QWidget;

// The system tray protocol of X11 over Qt's xcb connection: the tray
// manager that owns the screen's tray selection, the dock request, and the
// events that say a window was docked, undocked or a new manager came. It
// asks the X server alone, never the session bus. Off X11 every call does
// nothing and answers "none".
namespace qm::qt {

struct TrayManager {
    std::uint32_t window = 0;  // 0: no tray on the screen
    // The manager asks for a visual with an alpha channel: icons are painted
    // over transparency instead of over their parent's background.
    bool argb = false;
};

TrayManager FindTrayManager();

// Marks the icon's (created, unmapped) window for embedding: XEmbed's
// information that it wants to be mapped, and, without an alpha channel, a
// background taken from the tray that it sits in.
void PrepareForDock(QWidget& icon, bool argb);
// Asks the manager to dock the icon's window.
void RequestDock(std::uint32_t manager, QWidget& icon);
// Unmaps the window, whoever mapped it (the tray, or Qt on XEmbed's notice).
void Withdraw(QWidget& icon);

// Tray managers announce themselves on the root window; asks to hear it.
void WatchTrayManagers();
// The manager that an xcb event announces as the tray's new owner, or 0.
std::uint32_t AnnouncedTrayManager(const void* xcbEvent);

enum class DockChange { None, Docked, Undocked };
// What an xcb event says of the window's place: taken into a tray, or given
// back to the root window (its tray went).
DockChange DockChangeOf(const void* xcbEvent, std::uint32_t window);

// Writes the requests made so far; nothing when they went out already.
void FlushRequests();

// Lets the X server paint the window with the background of its parent.
void ShowParentBackground(QWidget& icon);
// Where the window is on the screen, asked of the X server: Qt's own idea of
// a window that another program moves inside its own window can be stale.
QRect ScreenRect(QWidget& icon);

}  // namespace qm::qt
