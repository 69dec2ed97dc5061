#pragma once

#include <cstdint>

class QString;
class QWidget;
struct xcb_connection_t;

// What the program asks of X11 directly. Off X11 (Wayland, offscreen) each
// call does nothing and answers false.
namespace qm::qt {

// The application runs on X11 (the xcb platform).
bool OnX11();

// Qt's connection to the X server, or null off X11.
xcb_connection_t* Connection();
// The screen number of DISPLAY ("host:display.screen"), 0 without one.
int ScreenNumber();
// The atom of a name, interned (XCB_ATOM_NONE when the server does not answer).
std::uint32_t Atom(xcb_connection_t* c, const char* name);

// A window that the program minimized keeps "start iconic" in its WM_HINTS
// after it is hidden; mapping it again would let the window manager iconify
// it at once. Marks the window to start in its normal state.
void StartNormal(QWidget& window);

// An XEmbed tray manager owns the system tray selection of the screen.
bool XEmbedTrayPresent();

// Names the window (_NET_WM_NAME and WM_NAME) over xcb alone. Qt's own
// setWindowTitle writes WM_NAME through Xlib as well, and Xlib, whose event
// queue Qt's xcb owns, keeps a record of every such request for good: a name
// that changes five times a second would grow the program without end.
// Unflushed, the requests go out with the next ones written (a repaint's).
bool NameWindow(QWidget& window, const QString& name, bool flush = true);

}  // namespace qm::qt
