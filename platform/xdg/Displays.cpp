#include "Displays.h"

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QByteArray>

namespace qm::qt {

namespace {

// An X server whose last client leaves resets, and refuses connections for
// that moment (Xvfb or a bare Xorg with no other client): the probe's
// connection stays open until Qt has its own.
xcb_connection_t*& HeldProbe() {
    static xcb_connection_t* held = nullptr;
    return held;
}

bool CanOpenX(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    ReleaseDisplayProbe();
    HeldProbe() = c;
    return true;
}

// A Wayland display is a socket: an absolute path, or a name in XDG_RUNTIME_DIR.
bool CanOpenWayland(const std::string& display) {
    std::string path = display;
    if (!path.starts_with('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return false;
        path = runtime.toStdString() + "/" + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace

bool CanOpenDisplay(std::string_view platform, const std::string& display) {
    return platform == "xcb" ? CanOpenX(display) : CanOpenWayland(display);
}

void ReleaseDisplayProbe() {
    if (HeldProbe()) xcb_disconnect(HeldProbe());
    HeldProbe() = nullptr;
}

}  // namespace qm::qt
