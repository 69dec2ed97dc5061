#pragma once

class QWidget;

namespace qm::qt {

// A window that the program minimized keeps "start iconic" in its WM_HINTS
// after it is hidden; mapping it again would let the window manager iconify
// it at once. Marks the window to start in its normal state. Does nothing
// off X11.
void StartNormal(QWidget& window);

}  // namespace qm::qt
