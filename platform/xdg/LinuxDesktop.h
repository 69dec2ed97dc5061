#pragma once

#include "Desktop.h"

namespace qm::qt {

// The Linux desktop for the toolkit: the tray on a StatusNotifierItem host or
// an XEmbed tray, and X11's hints to the window manager.
Desktop LinuxDesktop();

}  // namespace qm::qt
