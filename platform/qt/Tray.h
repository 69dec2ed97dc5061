#pragma once

#include <cstdint>

namespace qm::qt {

class NotificationAreaListener;

// The notification area that the toolkit hands Shell_NotifyIconA to: the
// desktop's own, which a desktop folder provides, or NoTray.
class ITray {
  public:
    virtual ~ITray() = default;
    // Answers nonzero when the request was carried out.
    virtual int Notify(std::uint32_t dwMessage, const std::uint8_t* record) = 0;
    // A tray is on the desktop now.
    virtual bool Available() const = 0;
    // The tray host draws the icon's menu itself: the window opens none of its
    // own for a right click.
    virtual bool HostDrawsMenu() const = 0;
    // An icon is on the desktop now.
    virtual bool Shown() const = 0;
    // Where mouse activity over the icon goes.
    virtual void SetListener(NotificationAreaListener* listener) = 0;
    // Takes the icon off the desktop whatever was requested (the window is going).
    virtual void Clear() = 0;
};

// A desktop without a tray: every request is refused, and hiding leaves the
// window minimized on the taskbar.
class NoTray final : public ITray {
  public:
    int Notify(std::uint32_t, const std::uint8_t*) override { return 0; }
    bool Available() const override { return false; }
    bool HostDrawsMenu() const override { return false; }
    bool Shown() const override { return false; }
    void SetListener(NotificationAreaListener*) override {}
    void Clear() override {}
};

}  // namespace qm::qt
