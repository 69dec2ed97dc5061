#pragma once

#include <thread>

#include "Desktop.h"

namespace qm::qt {

// The Linux desktop for the toolkit: the tray on a StatusNotifierItem host or
// an XEmbed tray, and X11's hints to the window manager.
Desktop LinuxDesktop();

// What the desktop's libraries set up for the window before it shows, begun on
// threads of their own so that it runs while Qt starts. Qt's own calls then
// find it done, or wait for it as they would for their own; nothing else changes.

// fontconfig's configuration and font caches, loaded from the program's first
// moment (Qt's first font would wait for them).
class FontConfigAhead {
  public:
    FontConfigAhead();
    ~FontConfigAhead();
    FontConfigAhead(const FontConfigAhead&) = delete;
    FontConfigAhead& operator=(const FontConfigAhead&) = delete;

    // Waits for the load: call it once the application object is made, so
    // that none of it overlaps Qt's own font work.
    void Ready();

  private:
    std::thread m_load;
};

// The session bus connection that the tray asks for, opened as soon as the
// application object exists: make it right after that object, and let it go before.
class SessionBusAhead {
  public:
    SessionBusAhead();
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead&) = delete;
    SessionBusAhead& operator=(const SessionBusAhead&) = delete;

  private:
    std::thread m_open;
};

}  // namespace qm::qt
