/*
 * Tracks in m_phase how the window was last hidden or shown, so that Show can pick the right way
 * back. Hide records whether the window was minimized; Show then goes through Settling, the only
 * phase in which UndoStaleMinimize acts. A request for the front made while the window is hidden
 * waits in m_frontPending for the next Show.
 */
#include "WindowRestore.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include "Trace.h"
#include "WindowPlacement.h"

namespace qm::qt {

namespace {
// How long after a restore the window manager may still act on the old mark.
constexpr int kSettleMs = 500;

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

void WindowRestore::Show(WindowState state) {
    if (m_phase == Phase::NeverShown) {
        placement::PlaceAtFirstShow(m_window);
        m_phase = Phase::Shown;
    } else if (m_phase == Phase::HiddenMinimized && state == WindowState::Normal &&
               !m_window.isVisible()) {
        // Must come before m_window.show(), since the mark is read when the window is mapped.
        if (m_startNormal) m_startNormal(m_window);
        m_phase = Phase::Settling;
        // The phase is tested again because a Hide or an undone minimize may have ended the
        // settling before the timer fires.
        QTimer::singleShot(kSettleMs, &m_window, [this] {
            if (m_phase == Phase::Settling) m_phase = Phase::Shown;
        });
    } else if (m_phase != Phase::Settling) {
        m_phase = Phase::Shown;
    }
    m_window.show();
    if (m_frontPending) {
        m_frontPending = false;
        Front();
    }
}

void WindowRestore::Hide(WindowState state) {
    m_phase = state == WindowState::Minimized ? Phase::HiddenMinimized : Phase::Hidden;
    m_window.hide();
}

bool WindowRestore::UndoStaleMinimize(WindowState state) {
    if (m_phase != Phase::Settling || state != WindowState::Normal ||
        !(m_window.windowState() & Qt::WindowMinimized))
        return false;
    // Leaving Settling first limits this to one undo for a restore; a later minimize stands.
    m_phase = Phase::Shown;
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    return true;
}

void WindowRestore::BringToFront() {
    if (!m_window.isVisible()) {
        m_frontPending = true;
        return;
    }
    if (OnWayland() && !m_window.isActiveWindow()) {
        if (TraceOn()) TraceLine("window mapped again");
        m_window.hide();
        m_window.show();
    }
    Front();
}

bool WindowRestore::ComeBackMinimized() {
    if (m_phase != Phase::Hidden && m_phase != Phase::HiddenMinimized) return false;
    m_phase = Phase::Shown;
    // Set before show() so that the window appears already minimized.
    m_window.setWindowState(m_window.windowState() | Qt::WindowMinimized);
    m_window.show();
    return true;
}

void WindowRestore::Front() {
    m_window.raise();
    m_window.activateWindow();
}

}  // namespace qm::qt
