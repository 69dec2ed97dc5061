#pragma once

#include <functional>
#include <utility>

#include "Toolkit.h"

class QWidget;

namespace qm::qt {

// How the window leaves for the tray and comes back. A window hidden while
// minimized keeps the window manager's iconic mark; the next show in normal
// state clears the mark, and for a moment undoes a minimize that the old mark
// still causes.
class WindowRestore {
  public:
    enum class Phase {
        NeverShown,       // the first show places the window inside its screen
        Shown,            // visible (in whatever state the toolkit keeps)
        Hidden,           // hidden in normal state
        HiddenMinimized,  // hidden while minimized: the iconic mark is on it
        Settling,         // shown again from HiddenMinimized; a minimize now is the mark's
    };

    // startNormal, where the desktop has one, clears the iconic mark before
    // a window hidden while minimized is shown again.
    using StartNormal = std::function<void(QWidget& window)>;
    explicit WindowRestore(QWidget& window, StartNormal startNormal = {})
        : m_window(window), m_startNormal(std::move(startNormal)) {}

    Phase Current() const { return m_phase; }

    // state: the window state that the toolkit keeps at the time.
    void Show(WindowState state);
    void Hide(WindowState state);
    // The window manager has minimized the window. True when that came from
    // the old iconic mark and the window was shown again in its place.
    bool UndoStaleMinimize(WindowState state);
    // SetForegroundWindow: at once when visible, else at the next show. On
    // Wayland a window that seems shown may have been hidden by the compositor
    // (sway's scratchpad): one without the focus is mapped anew.
    void BringToFront();
    // The tray that could bring the window back has gone: a hidden window is
    // shown minimized, with its taskbar entry. True when it was hidden.
    bool ComeBackMinimized();

  private:
    void Front();

    QWidget& m_window;
    StartNormal m_startNormal;
    Phase m_phase = Phase::NeverShown;
    // A hidden window cannot take the focus; it does when it is shown next.
    bool m_frontPending = false;
};

}  // namespace qm::qt
