#pragma once

#include <memory>
#include <string>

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

// Why no window can be shown, or empty when Qt may find a display: without
// X11 or Wayland display and with no platform chosen, Qt would abort with a
// plugin message that points at reinstalling.
std::string MissingDisplay(int argc, char** argv);

// The process's one application object, made as above on first use: the
// toolkit, its message boxes and tests share it. argc may be null (a default
// name is used).
QApplication* EnsureApplication(int* argc, char** argv);

}  // namespace qm::qt
