#pragma once

#include <string>
#include <string_view>

namespace qm::qt {

// Whether the display of a platform can be opened: "xcb" with an X display's
// name, "wayland" with a Wayland socket's. A Wayland socket is left at once;
// an X display is held until ReleaseDisplayProbe, for an X server whose last
// client leaves resets and would refuse Qt's own connection for a moment.
bool CanOpenDisplay(std::string_view platform, const std::string& display);
// Leaves the X display that CanOpenDisplay holds: call it once the
// application object has its own connection.
void ReleaseDisplayProbe();

}  // namespace qm::qt
