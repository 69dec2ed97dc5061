#pragma once

#include <functional>
#include <thread>

#include "Desktop.h"

namespace qm::qt {

// The Linux desktop for the toolkit: the tray on a StatusNotifierItem host or
// an XEmbed tray, and X11's hints to the window manager.
Desktop LinuxDesktop();

// A piece of what the desktop's libraries set up for the window before it
// shows, run on a thread of its own from its making so that it runs while Qt
// starts; Wait() and the end wait for it. Qt's own calls then find it done, or
// wait for it as they would for their own; nothing else changes.
class StartedAhead {
  public:
    explicit StartedAhead(std::function<void()> job);
    ~StartedAhead();
    StartedAhead(StartedAhead&&) = default;
    StartedAhead& operator=(StartedAhead&&) = delete;

    void Wait();

  private:
    std::thread m_job;
};

// fontconfig's configuration and font caches, loaded from the program's first
// moment (Qt's first font would wait for them). Wait for it once the
// application object is made, so that none of it overlaps Qt's own font work.
StartedAhead LoadFontConfig();

// The session bus connection that the tray asks for, opened as soon as the
// application object exists: start it right after that object, and end it before.
StartedAhead OpenSessionBus();

}  // namespace qm::qt
