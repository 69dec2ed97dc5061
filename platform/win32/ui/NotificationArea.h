#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>

#include "NotifyIconData.h"

namespace qm::win {

class Artwork;

// The window's 32-bit 88-byte record as the 64-bit NOTIFYICONDATAA that the
// operating system takes: the same six fields and 64 tip bytes, the handles
// widened back from their 32-bit values.
NOTIFYICONDATAA RepackRecord(const NotifyIconData& record);
NOTIFYICONDATAA RepackRecord(const std::uint8_t* record);

// Shell_NotifyIconA for the window: sends each request on to the shell, and
// remembers the icon it added so that it can add it again when the taskbar
// comes back (Explorer restarted) and take it away when the window goes.
class NotificationArea {
  public:
    // The shell itself; tests put their own in.
    using ShellCall = std::function<BOOL(DWORD, NOTIFYICONDATAA*)>;

    explicit NotificationArea(const Artwork& artwork);

    int Notify(std::uint32_t dwMessage, const std::uint8_t* record);
    // The taskbar was created anew: the icon goes back in.
    void TaskbarCreated();
    // Deletes the icon if one is still there (the window is going).
    void Clear();
    bool Present() const { return m_present; }
    // The callback a window message stands for: a message from the shell for
    // the icon added (wParam is its uID, lParam a mouse message).
    bool IsCallback(std::uint32_t message, WPARAM wParam, LPARAM lParam) const;

    void SetShellCall(ShellCall call) { m_shell = std::move(call); }

  private:
    const Artwork& m_artwork;
    ShellCall m_shell;
    bool m_present = false;
    NOTIFYICONDATAA m_added{};
    int m_icon = 0;
    std::string m_tip;
};

}  // namespace qm::win
