#include "WindowRestore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "Trace.h"
#include "X11Hints.h"

namespace qm::qt {

namespace {
// How long after a restore the window manager may still act on the old mark.
constexpr int kSettleMs = 500;

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

void WindowRestore::Show(WindowState state) {
    if (phase_ == Phase::NeverShown) {
        if (const QScreen* screen = window_.screen())
            window_.move(screen->availableGeometry().center() - window_.rect().center());
        phase_ = Phase::Shown;
    } else if (phase_ == Phase::HiddenMinimized && state == WindowState::Normal &&
               !window_.isVisible()) {
        StartNormal(window_);
        phase_ = Phase::Settling;
        QTimer::singleShot(kSettleMs, &window_, [this] {
            if (phase_ == Phase::Settling) phase_ = Phase::Shown;
        });
    } else if (phase_ != Phase::Settling) {
        phase_ = Phase::Shown;
    }
    window_.show();
    if (frontPending_) {
        frontPending_ = false;
        Front();
    }
}

void WindowRestore::Hide(WindowState state) {
    phase_ = state == WindowState::Minimized ? Phase::HiddenMinimized : Phase::Hidden;
    window_.hide();
}

bool WindowRestore::UndoStaleMinimize(WindowState state) {
    if (phase_ != Phase::Settling || state != WindowState::Normal ||
        !(window_.windowState() & Qt::WindowMinimized))
        return false;
    phase_ = Phase::Shown;
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    return true;
}

void WindowRestore::BringToFront() {
    if (!window_.isVisible()) {
        frontPending_ = true;
        return;
    }
    if (OnWayland() && !window_.isActiveWindow()) {
        if (TraceOn()) TraceLine("window mapped again");
        window_.hide();
        window_.show();
    }
    Front();
}

bool WindowRestore::ComeBackMinimized() {
    if (phase_ != Phase::Hidden && phase_ != Phase::HiddenMinimized) return false;
    phase_ = Phase::Shown;
    window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
    window_.show();
    return true;
}

void WindowRestore::Front() {
    window_.raise();
    window_.activateWindow();
}

}  // namespace qm::qt
