#pragma once

#include "WindowDesign.h"

// The shared design, with a control's place as Win32 takes it.
namespace qm::win::design {

using namespace qm::design;
using qm::design::ToPixels;

// The fewest pixels of average character width a narrowed cell font keeps:
// below it GDI's narrowed faces have no room for their strokes.
inline constexpr int kCellLegibleAverageWidth = 6;

struct Pixels {
    int left;
    int top;
    int width;
    int height;
};

inline Pixels ToPixels(const Twips& t, double twipsPerPixel) {
    return {ToPixels(t.left, twipsPerPixel), ToPixels(t.top, twipsPerPixel),
            ToPixels(t.width, twipsPerPixel), ToPixels(t.height, twipsPerPixel)};
}

}  // namespace qm::win::design
