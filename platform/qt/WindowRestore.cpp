#include "WindowRestore.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "X11Hints.h"

namespace qm::qt {

namespace {
// How long after a restore the window manager may still act on the old mark.
constexpr int kSettleMs = 500;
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
    if (window_.isVisible())
        Front();
    else
        frontPending_ = true;
}

void WindowRestore::Front() {
    window_.raise();
    window_.activateWindow();
}

}  // namespace qm::qt
