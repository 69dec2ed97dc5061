// Where the window goes and how large its design is drawn, from the screen's
// work area and the window manager's frame (logical pixels).
#include <gtest/gtest.h>

#include "Design.h"
#include "WindowPlacement.h"

namespace {

using namespace qm::qt::placement;
namespace design = qm::qt::design;

// Held in twips, not pixels. At 15 twips per pixel the cases count on 432x483 pixels, which with
// the frame makes 434x504 (432 + 1 + 1 and 483 + 20 + 1).
const QSize kDesign(design::kClientWidth, design::kClientHeight);
// openbox's frame at 96 dpi: a title bar of 20 pixels, borders of 1.
const QMargins kOpenbox(1, 20, 1, 1);

// More twips per pixel means a smaller drawing, so shrinking shows as a result above the screen's
// own value. In 512x384 the frame leaves 384 - 21 = 363 pixels of height for a design that wants
// 483. Shrinking stops at kSmallestScale, and where the frame alone overfills the area the
// screen's value comes back unchanged.
TEST(WindowPlacement, TheDesignKeepsTheScreensTwipsPerPixelWhereverItFitsAndShrinksJustEnough) {
    struct Case {
        const char* screen;
        double screenTwipsPerPixel;
        QRect workArea;
        QMargins frame;
        double expected;  // 0: just what makes the framed design fit
    };
    const Case cases[] = {
        {"1024x768 at 96 dpi", 15, {0, 0, 1024, 768}, kOpenbox, 15},
        {"the design and its frame exactly", 15, {0, 0, 434, 504}, kOpenbox, 15},
        {"1024x768 at 192 dpi (a device scale of 2)", 15, {0, 0, 512, 384}, kOpenbox, 0},
        {"1366x768 at 144 dpi without scaling, a panel of 30", 10, {0, 0, 1366, 738}, kOpenbox, 0},
        {"800x480 at 96 dpi", 15, {0, 0, 800, 480}, kOpenbox, 0},
        {"too small for half the design", 15, {0, 0, 320, 200}, kOpenbox, 15 / kSmallestScale},
        {"no room at all", 15, {0, 0, 10, 10}, QMargins(20, 20, 20, 20), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const double tpp =
            FittingTwipsPerPixel(c.screenTwipsPerPixel, kDesign, c.workArea, c.frame);
        // Zero marks a case whose exact value is left open; it is judged by the properties below
        // instead.
        if (c.expected != 0) {
            EXPECT_DOUBLE_EQ(tpp, c.expected);
            continue;
        }
        EXPECT_GT(tpp, c.screenTwipsPerPixel);
        const QSize client(design::ToPixels(kDesign.width(), tpp),
                           design::ToPixels(kDesign.height(), tpp));
        const QSize framed = client.grownBy(c.frame);
        // Height is the tight side in the open cases, which is why the loop's last check looks at
        // height alone.
        EXPECT_LE(framed.height(), c.workArea.height());
        EXPECT_LE(framed.width(), c.workArea.width());
        // Not smaller than needed: a pixel more would not fit.
        EXPECT_GE(design::ToPixels(kDesign.height(), tpp * 0.99) + c.frame.top() + c.frame.bottom(),
                  c.workArea.height() - 1);
    }
}

// The frame's corner goes where the bare client area would be centred: (1024 - 432) / 2 = 296 and
// (768 - 483) / 2 = 142, the half pixel dropped. Beside the left panel the area's x is added, 100
// + 246 = 346. A frame of 504 pixels in a height of 500 starts at the area's top.
TEST(WindowPlacement, TheFirstPlaceIsCentredAsAlwaysAndMovedInsideTheWorkAreaOnlyAsFarAsNeeded) {
    struct Case {
        const char* what;
        QRect workArea;
        QSize client;
        QMargins frame;
        QPoint expected;
    };
    const Case cases[] = {
        // The frame's corner where the client area alone is centred.
        {"the design at 96 dpi on 1024x768", {0, 0, 1024, 768}, {432, 483}, kOpenbox, {296, 142}},
        {"a work area beside a left panel", {100, 0, 924, 768}, {432, 483}, kOpenbox, {346, 142}},
        {"a frame that would reach under a bottom panel",
         {0, 0, 1366, 500},
         {648, 483},
         kOpenbox,
         {359, 0}},
        {"a frame taller than the area", {0, 30, 1024, 400}, {432, 483}, kOpenbox, {296, 30}},
        {"a frame wider and taller than the area",
         {10, 20, 300, 300},
         {432, 483},
         kOpenbox,
         {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstPlace(c.workArea, c.client, c.frame), c.expected);
    }
}

// The two axes are handled apart: x 800 becomes 1024 - 434 = 590 and y 300 becomes 738 - 504 =
// 234, while a side longer than the area starts at the area's edge.
TEST(WindowPlacement, AFrameIsMovedInsideTheAreaAsLittleAsItNeeds) {
    const QRect area(0, 0, 1024, 738);
    struct Case {
        QRect frame;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 100, 434, 504}, {100, 100}}, {{100, -100, 866, 999}, {100, 0}},
        {{-50, 300, 434, 504}, {0, 234}},   {{800, 300, 434, 504}, {590, 234}},
        {{200, 100, 1100, 800}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inside(area, c.frame), c.expected) << c.frame.x() << "," << c.frame.y();
}

}  // namespace
