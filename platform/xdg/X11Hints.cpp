/*
 * Talks to the X server over the xcb connection that Qt owns: it looks for a tray's selection
 * owner, names windows and rewrites their start state. Connection() is null unless OnX11() holds,
 * and the functions that need a server return early on that null; Atom leaves the check to its
 * caller. Questions block until the server replies, and the caller frees each reply. Property
 * changes only wait in xcb's buffer until something flushes it.
 */
#include "X11Hints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QWidget>

namespace qm::qt {

namespace {
// ICCCM: WM_HINTS is nine CARD32s; flags first, initial_state third.
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::uint32_t kNormalState = 1;
constexpr std::size_t kHintsFields = 9;

}  // namespace

xcb_connection_t* Connection() {
    if (!OnX11()) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int ScreenNumber() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return 0;
    const std::string d(display);
    const auto colon = d.rfind(':');
    // The search starts at the last colon, so dots in a host name are passed over: "my.host:0.1"
    // gives 1 and "my.host:0" gives 0.
    const auto dot = d.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos) return 0;
    return std::atoi(d.c_str() + dot + 1);
}

std::uint32_t Atom(xcb_connection_t* c, const char* name) {
    // The 0 after the connection has the server create the atom if no client has used the name
    // yet.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

bool OnX11() {
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

bool XEmbedTrayPresent() {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    static xcb_atom_t selection = XCB_ATOM_NONE;
    // Only a successful answer is kept; after a failed one the next call asks again.
    if (selection == XCB_ATOM_NONE) {
        selection = Atom(c, ("_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber())).c_str());
        if (selection == XCB_ATOM_NONE) return false;
    }
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (!owner) return false;
    const bool present = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return present;
}

bool NameWindow(QWidget& window, const QString& name, bool flush) {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    // One X connection per process: its atoms stay.
    static const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    static const xcb_atom_t utf8String = Atom(c, "UTF8_STRING");
    const auto id = static_cast<xcb_window_t>(window.winId());
    const QByteArray utf8 = name.toUtf8();
    // A STRING property holds Latin-1, so other characters are lost in WM_NAME; _NET_WM_NAME
    // carries the whole name.
    const QByteArray latin1 = name.toLatin1();
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8,
                            static_cast<std::uint32_t>(utf8.size()), utf8.constData());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin1.size()), latin1.constData());
    if (flush) xcb_flush(c);
    return true;
}

void StartNormal(QWidget& window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return;
    const auto id = static_cast<xcb_window_t>(window.winId());

    std::uint32_t hints[kHintsFields] = {};
    xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsFields);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        const int length = xcb_get_property_value_length(reply);
        // The length is in bytes, at most 9 * 4 = 36 here. A shorter or missing property leaves
        // the remaining fields zero.
        if (reply->format == 32 && length > 0)
            std::memcpy(hints, xcb_get_property_value(reply),
                        std::min<std::size_t>(static_cast<std::size_t>(length), sizeof hints));
        std::free(reply);
    }
    if ((hints[0] & kStateHint) && hints[2] == kNormalState) return;
    // The other flags and fields go back as they were read, since the write replaces the whole
    // property.
    hints[0] |= kStateHint;
    hints[2] = kNormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        kHintsFields, hints);
    xcb_flush(c);
}

}  // namespace qm::qt
