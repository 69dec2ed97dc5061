#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the window goes on the screen: its frame inside the work area, so that
// the title bar and the whole design can be reached. All in the screen's
// logical pixels.
namespace qm::qt::placement {

// The least share of its size that the design is drawn at when it does not fit.
inline constexpr double kSmallestScale = 0.5;

// The twips per pixel to lay the design out with: the screen's own when the
// framed design fits the work area, else as many more as make it fit (the
// design drawn smaller, fonts and pictures with it), up to the least share.
double FittingTwipsPerPixel(double screenTwipsPerPixel, const QSize& designTwips,
                            const QRect& workArea, const QMargins& frame);

// The frame moved as little as makes it lie inside the area; a frame larger
// than the area keeps its top-left corner, and with it the title bar, inside.
QPoint Inside(const QRect& workArea, const QRect& frame);

// Where the frame's top-left corner goes at the first show: the client area's
// size centred on the work area, then moved inside.
QPoint FirstPlace(const QRect& workArea, const QSize& client, const QMargins& frame);

// The frame that a window manager draws round a window, before it says: a
// title bar of two lines of the desktop's font and a quarter line elsewhere.
QMargins ExpectedFrame(int lineSpacing);
// The same for the application's font.
QMargins ExpectedFrame();

// Moves the window, not yet shown, to its first place on its screen; once the
// window manager has framed it, moves it again if its real frame pokes out.
void PlaceAtFirstShow(QWidget& window);

}  // namespace qm::qt::placement
