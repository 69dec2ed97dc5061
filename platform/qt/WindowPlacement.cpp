/*
 * Works out where a window goes and how large its design is drawn, then keeps the real frame on
 * the screen. The arithmetic is in pure functions over rectangles, with Inside as the shared
 * clamp. PlaceAtFirstShow uses an estimated frame, because the real one is unknown before the
 * window is shown, and leaves a FrameCheck behind to correct the position once the real frame can
 * be measured.
 */
#include "WindowPlacement.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "Trace.h"

namespace qm::qt::placement {

// More twips per pixel means a smaller drawing. With 15 on the screen, a design of 18000 by 12000
// twips and room for 1000 by 1000 pixels, the width needs 18 and the height 12, so the result is
// 18; the cap is 15 / 0.5 = 30.
double FittingTwipsPerPixel(double screenTwipsPerPixel, const QSize& designTwips,
                            const QRect& workArea, const QMargins& frame) {
    const int roomWidth = workArea.width() - frame.left() - frame.right();
    const int roomHeight = workArea.height() - frame.top() - frame.bottom();
    // Without room the divisions below would be by zero or give a negative scale.
    if (roomWidth <= 0 || roomHeight <= 0) return screenTwipsPerPixel;
    const double needed = std::max(static_cast<double>(designTwips.width()) / roomWidth,
                                   static_cast<double>(designTwips.height()) / roomHeight);
    if (needed <= screenTwipsPerPixel) return screenTwipsPerPixel;
    return std::min(needed, screenTwipsPerPixel / kSmallestScale);
}

QPoint Inside(const QRect& workArea, const QRect& frame) {
    // QRect::right() is left + width - 1, hence the + 1. The outer max is applied last so that the
    // left edge wins: in an area from 0 to 1919, a frame 2000 wide at 100 gives min(100, -80),
    // then 0.
    const int x =
        std::max(workArea.left(), std::min(frame.left(), workArea.right() + 1 - frame.width()));
    const int y =
        std::max(workArea.top(), std::min(frame.top(), workArea.bottom() + 1 - frame.height()));
    return {x, y};
}

QPoint FirstPlace(const QRect& workArea, const QSize& client, const QMargins& frame) {
    // The frame's corner where it always went: where the client area alone
    // would be centred.
    const QPoint centred = workArea.center() - QRect(QPoint(0, 0), client).center();
    const QSize framed = client.grownBy(frame);
    return Inside(workArea, QRect(centred, framed));
}

QMargins ExpectedFrame(int lineSpacing) {
    // Rounds the quarter line up: a spacing of 17 gives sides of 5 and a title bar of 34.
    const int side = (lineSpacing + 3) / 4;
    return {side, 2 * lineSpacing, side, side};
}

QMargins ExpectedFrame() {
    return ExpectedFrame(QFontMetrics(QGuiApplication::font()).lineSpacing());
}

namespace {

// Waits for the window manager's frame of a window just shown and moves the
// window once if that frame does not lie inside the work area.
class FrameCheck final : public QObject {
  public:
    // The window is the parent, so a check that never sees a frame is deleted with it.
    explicit FrameCheck(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window &&
            (event->type() == QEvent::Move || event->type() == QEvent::Show))
            Check();
        return false;
    }

  private:
    void Check() {
        const QRect frame = m_window.frameGeometry();
        // Not framed yet: the frame is the client area.
        if (frame == m_window.geometry()) return;
        // The filter goes before the move below, whose own Move event would otherwise run the
        // check again. Deletion is deferred because this object is still handling an event.
        m_window.removeEventFilter(this);
        deleteLater();
        const QScreen* screen = m_window.screen();
        if (!screen) return;
        const QPoint inside = Inside(screen->availableGeometry(), frame);
        if (inside == frame.topLeft()) return;
        if (TraceOn())
            TraceLine("window moved inside " + std::to_string(inside.x()) + " " +
                      std::to_string(inside.y()));
        m_window.move(inside);
    }

    QWidget& m_window;
};

}  // namespace

void PlaceAtFirstShow(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    window.move(FirstPlace(screen->availableGeometry(), window.size(), ExpectedFrame()));
    new FrameCheck(window);
}

}  // namespace qm::qt::placement
