#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QByteArray>

class QApplication;

namespace qm::qt {

// The application object the program runs under: it stays when its last
// window closes (the window hides to the tray), and its desktop file name, the
// Wayland app id and the tray's id, is "quillmere" whatever the binary is
// called. Make it before anything else of Qt.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

// The platform that MakeApplication hands Qt, or empty for Qt's own choice.
// Qt takes X11 (through Xwayland, or nothing without it) unless the session
// says Wayland; the window and the tray work natively there, so a Wayland
// display wins wherever the user chose no platform and the session is not X11.
QByteArray PreferredPlatform();

// The session bus address that MakeApplication hands Qt, or empty to keep the
// one set. Without one, libdbus would start a bus of its own (autolaunch) that
// outlives the program: the session's bus is then the user's runtime socket
// if there is one, and otherwise none at all ("disabled:", which every
// connection refuses at once), so that the tray is XEmbed only.
QByteArray SessionBusAddress();

// Whether the display of a platform can be opened: "xcb" with an X display's
// name, "wayland" with a Wayland socket's (the desktop's CanOpenDisplay).
using DisplayProbe = std::function<bool(std::string_view platform, const std::string& display)>;

// Why no window can be shown, or empty when Qt will find a display: where no
// display is set or none of those that Qt would try can be opened, Qt would
// abort with a plugin message that points at reinstalling. Takes the
// platforms that Qt would try (-platform, QT_QPA_PLATFORM, the preferred one,
// or X11 for -display) and their displays (-display, DISPLAY, WAYLAND_DISPLAY);
// platforms without a display (offscreen, vnc, ...) are Qt's own business.
std::string MissingDisplay(int argc, char** argv, const DisplayProbe& canOpen);

// Whether the command line names an X display (-display), which makes X11 the
// platform wherever the user chose none.
bool ChoosesXDisplay(int argc, char** argv);

// The process's one application object, made as above on first use: the
// toolkit, its message boxes and tests share it. argc may be null (a default
// name is used).
QApplication* EnsureApplication(int* argc, char** argv);

}  // namespace qm::qt
