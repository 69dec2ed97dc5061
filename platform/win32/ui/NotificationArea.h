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
// remembers the icon the window asked for, so that it can add it again when
// the taskbar comes (the shell started after the program, or restarted), try
// again an add the shell refused, and take it away when the window goes.
class NotificationArea {
  public:
    // The shell itself; tests put their own in.
    using ShellCall = std::function<BOOL(DWORD, NOTIFYICONDATAA*)>;

    explicit NotificationArea(const Artwork& artwork);

    // Tries of an add the shell refused, one every kRetryMs, before only the
    // next TaskbarCreated puts the icon in.
    static constexpr int kAddTries = 30;
    static constexpr unsigned kRetryMs = 2000;

    int Notify(std::uint32_t dwMessage, const std::uint8_t* record);
    // The taskbar was created: the icon the window asked for goes in, whether
    // or not an earlier add worked.
    void TaskbarCreated();
    // One more try of an add the shell refused; whether more are due.
    bool RetryAdd();
    // The window asked for an icon that the shell does not show yet.
    bool AddPending() const { return m_wanted && !m_present && m_tries < kAddTries; }
    // The artwork's icons are now another screen's: the icon goes in again
    // at its new size.
    void IconsChanged();
    // Deletes the icon if one is still there (the window is going).
    void Clear();
    bool Present() const { return m_present; }
    // The callback a window message stands for: a message from the shell for
    // the icon added (wParam is its uID, lParam a mouse message).
    bool IsCallback(std::uint32_t message, WPARAM wParam, LPARAM lParam) const;

    void SetShellCall(ShellCall call) { m_shell = std::move(call); }

  private:
    const Artwork& m_artwork;
    // Puts the wanted icon in; mayBeThere: an earlier add may have done so.
    bool Add(bool mayBeThere);

    ShellCall m_shell;
    // An add was asked for and no delete since.
    bool m_wanted = false;
    bool m_present = false;
    int m_tries = 0;
    // The record of the add, with what the modifies since changed.
    NOTIFYICONDATAA m_added{};
    int m_icon = 0;
    std::string m_tip;
};

}  // namespace qm::win
