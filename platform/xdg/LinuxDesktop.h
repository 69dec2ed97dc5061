#pragma once

#include <thread>

#include "Desktop.h"

namespace qm::qt {

// The Linux desktop for the toolkit: the tray on a StatusNotifierItem host or
// an XEmbed tray, and X11's hints to the window manager.
Desktop LinuxDesktop();

// What the desktop's libraries set up for the window before it shows, begun
// on threads of their own so that it runs while Qt starts: fontconfig reads its
// configuration and font caches at once (Qt's first font would wait for them),
// and the session bus connection that the tray asks for is opened as soon as
// the application object exists. Qt's own calls then find both done, or wait
// for them as they would for their own; nothing else changes.
class DesktopStartUp {
  public:
    DesktopStartUp();
    ~DesktopStartUp();
    DesktopStartUp(const DesktopStartUp&) = delete;
    DesktopStartUp& operator=(const DesktopStartUp&) = delete;

    // Call once the application object is made: fontconfig is ready from here
    // on, and the bus connection is on its way.
    void ApplicationMade();

  private:
    std::thread m_fonts;
    std::thread m_bus;
};

}  // namespace qm::qt
