/*
 * Reads the window's WM_HINTS, changes only the initial state and writes the property back, over
 * Qt's own X connection. It has to run before the window is mapped again, as WindowRestore::Show
 * does.
 */
#include "X11Hints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>

namespace qm::qt {

namespace {
// ICCCM: WM_HINTS is nine CARD32s; flags first, initial_state third.
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::uint32_t kNormalState = 1;
constexpr std::size_t kHintsFields = 9;
}  // namespace

void StartNormal(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());

    // Zeros stand for a property that is absent or shorter than nine fields. The fields that were
    // read go back unchanged, since the write replaces the whole property.
    std::uint32_t hints[kHintsFields] = {};
    xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsFields);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        // This length is in bytes, while the request above counts 32-bit units.
        const int length = xcb_get_property_value_length(reply);
        if (reply->format == 32 && length > 0)
            std::memcpy(hints, xcb_get_property_value(reply),
                        std::min<std::size_t>(static_cast<std::size_t>(length), sizeof hints));
        std::free(reply);
    }
    if ((hints[0] & kStateHint) && hints[2] == kNormalState) return;
    hints[0] |= kStateHint;
    hints[2] = kNormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        kHintsFields, hints);
    // xcb only queues the request; the flush sends it.
    xcb_flush(c);
}

}  // namespace qm::qt
