/*
 * Puts an icon window into an XEmbed system tray with plain xcb requests, and reads the X events
 * that tell how it went. FindTrayManager gives the window that RequestDock writes to and the depth
 * answer that PrepareForDock takes as argb. A dock request has no reply: its outcome shows as a
 * reparent event, which DockChangeOf interprets. WatchTrayManagers must have run for a new
 * manager's announcement on the root window to arrive and reach AnnouncedTrayManager. The
 * functions share one set of atoms, interned at first use.
 */
#include "XEmbedDock.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>
#include <QWidget>

#include "X11Hints.h"

namespace qm::qt {

namespace {

// The system tray protocol's opcode that asks for a dock.
constexpr std::uint32_t kRequestDock = 0;
// _XEMBED_INFO: protocol version 0, and the flag that asks the embedder to map us.
constexpr std::uint32_t kXEmbedVersion = 0;
constexpr std::uint32_t kXEmbedMapped = 1u << 0;
constexpr std::uint8_t kArgbDepth = 32;

struct TrayAtoms {
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t opcode = XCB_ATOM_NONE;
    xcb_atom_t visual = XCB_ATOM_NONE;
    xcb_atom_t manager = XCB_ATOM_NONE;
    xcb_atom_t xembedInfo = XCB_ATOM_NONE;
};

// One X connection per process: its atoms stay.
const TrayAtoms& Atoms(xcb_connection_t* c) {
    // The lambda runs on the first call only and waits for the server once per name; later calls
    // return the same set without a round trip.
    static const TrayAtoms atoms = [c] {
        TrayAtoms a;
        a.selection = Atom(c, ("_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber())).c_str());
        a.opcode = Atom(c, "_NET_SYSTEM_TRAY_OPCODE");
        a.visual = Atom(c, "_NET_SYSTEM_TRAY_VISUAL");
        a.manager = Atom(c, "MANAGER");
        a.xembedInfo = Atom(c, "_XEMBED_INFO");
        return a;
    }();
    return atoms;
}

xcb_screen_t* Screen(xcb_connection_t* c) {
    // Counts down while walking the screens: for number 1 the first screen is skipped and the
    // second returned. A number past the last screen gives null.
    int n = ScreenNumber();
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it), --n)
        if (n == 0) return it.data;
    return nullptr;
}

// A visual does not carry its depth; the server lists visuals under each depth, so both levels are
// searched. An unknown visual gives 0, which matches no real depth.
std::uint8_t DepthOfVisual(xcb_screen_t* screen, xcb_visualid_t visual) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem;
         xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v))
            if (v.data->visual_id == visual) return d.data->depth;
    return 0;
}

xcb_window_t Id(QWidget& w) {
    // winId() creates the native window if the widget has none yet, so the id can be used before
    // the widget is shown.
    return static_cast<xcb_window_t>(w.winId());
}

std::uint8_t EventType(const void* event) {
    // The top bit marks an event sent by another client with SendEvent. A sent client message
    // arrives as 128 + 33 = 161 and must still compare equal to XCB_CLIENT_MESSAGE, 33.
    return static_cast<const xcb_generic_event_t*>(event)->response_type & 0x7f;
}

}  // namespace

TrayManager FindTrayManager() {
    xcb_connection_t* c = Connection();
    if (!c) return {};
    const TrayAtoms& atoms = Atoms(c);
    if (atoms.selection == XCB_ATOM_NONE) return {};
    TrayManager found;
    if (xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, atoms.selection), nullptr)) {
        found.window = owner->owner;
        std::free(owner);
    }
    if (found.window == XCB_WINDOW_NONE) return {};
    xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, found.window, atoms.visual, XCB_ATOM_VISUALID, 0, 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        // A manager need not set the visual property; without it the reply has format 0 and argb
        // is left as it was.
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            xcb_visualid_t visual;
            std::memcpy(&visual, xcb_get_property_value(reply), sizeof visual);
            xcb_screen_t* screen = Screen(c);
            found.argb = screen && DepthOfVisual(screen, visual) == kArgbDepth;
        }
        std::free(reply);
    }
    return found;
}

void PrepareForDock(QWidget& icon, bool argb) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    const TrayAtoms& atoms = Atoms(c);
    const std::uint32_t info[] = {kXEmbedVersion, kXEmbedMapped};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, Id(icon), atoms.xembedInfo, atoms.xembedInfo, 32,
                        2, info);
    // X accepts a parent-relative background only when the window and its parent have the same
    // depth, so it is set only for an icon without an alpha channel.
    if (!argb) {
        const std::uint32_t background = XCB_BACK_PIXMAP_PARENT_RELATIVE;
        xcb_change_window_attributes(c, Id(icon), XCB_CW_BACK_PIXMAP, &background);
    }
    xcb_flush(c);
}

void RequestDock(std::uint32_t manager, QWidget& icon) {
    xcb_connection_t* c = Connection();
    if (!c || manager == 0) return;
    // Zeroed first, so the data fields that the request does not use go out as 0.
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    // The message is addressed to the manager's window; the icon's own id travels in the data,
    // third.
    request.window = manager;
    request.type = Atoms(c).opcode;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = kRequestDock;
    request.data.data32[2] = Id(icon);
    // With an empty event mask the server delivers the event to the client that created the
    // manager's window.
    xcb_send_event(c, 0, manager, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(c);
}

void Withdraw(QWidget& icon) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    xcb_unmap_window(c, Id(icon));
    xcb_flush(c);
}

void WatchTrayManagers() {
    xcb_connection_t* c = Connection();
    xcb_screen_t* screen = c ? Screen(c) : nullptr;
    if (!screen) return;
    // Event masks are the client's own: Qt's selection on the root stays.
    std::uint32_t mask = 0;
    if (xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, screen->root), nullptr)) {
        mask = attributes->your_event_mask;
        std::free(attributes);
    }
    // The bit is already selected, so a repeated call changes nothing.
    if (mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY) return;
    // Setting the mask replaces this client's whole mask on the root, so the new bit is added to
    // the ones just read.
    mask |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

std::uint32_t AnnouncedTrayManager(const void* xcbEvent) {
    xcb_connection_t* c = Connection();
    if (!c || EventType(xcbEvent) != XCB_CLIENT_MESSAGE) return 0;
    const auto* message = static_cast<const xcb_client_message_event_t*>(xcbEvent);
    const TrayAtoms& atoms = Atoms(c);
    // The data holds a timestamp, the selection and its new owner, in that order. Managers of
    // other selections, or of another screen's tray, announce themselves with the same message
    // type, so the selection is compared too.
    if (message->format != 32 || message->type != atoms.manager ||
        message->data.data32[1] != atoms.selection)
        return 0;
    return message->data.data32[2];
}

DockChange DockChangeOf(const void* xcbEvent, std::uint32_t window) {
    xcb_connection_t* c = Connection();
    if (!c || window == 0 || EventType(xcbEvent) != XCB_REPARENT_NOTIFY) return DockChange::None;
    const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(xcbEvent);
    if (reparent->window != window) return DockChange::None;
    xcb_screen_t* screen = Screen(c);
    // The root as parent means that the icon stands alone again. Another parent counts as docked;
    // it is not compared with the manager's window.
    return screen && reparent->parent == screen->root ? DockChange::Undocked : DockChange::Docked;
}

void FlushRequests() {
    // Sends what earlier calls left in the buffer, such as a NameWindow with flush false.
    if (xcb_connection_t* c = Connection()) xcb_flush(c);
}

void ShowParentBackground(QWidget& icon) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    // Zero width and height reach to the window's far edges, so the whole icon is cleared to its
    // background. The first 0 asks for no Expose events, so the clearing itself triggers no
    // repaint.
    xcb_clear_area(c, 0, Id(icon), 0, 0, 0, 0);
    xcb_flush(c);
}

QRect ScreenRect(QWidget& icon) {
    xcb_connection_t* c = Connection();
    xcb_screen_t* screen = c ? Screen(c) : nullptr;
    if (!screen) return {};
    QRect rect;
    if (xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, Id(icon), screen->root, 0, 0), nullptr)) {
        // The server counts device pixels; Qt's pointer and sizes are logical.
        const qreal ratio = icon.devicePixelRatioF();
        // At ratio 2 a corner at device pixel (3000, 40) becomes (1500, 20). The widget's size is
        // logical already and is not divided. If the server gives no reply, the rectangle stays
        // empty.
        rect = QRect(QPoint(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio)), icon.size());
        std::free(at);
    }
    return rect;
}

}  // namespace qm::qt
