#pragma once

#include <QRect>

#include "WindowDesign.h"

// The shared design, with a control's place as Qt takes it.
namespace qm::qt::design {

using namespace qm::design;
using qm::design::ToPixels;

inline QRect ToPixels(const Twips& t, double twipsPerPixel) {
    return QRect(ToPixels(t.left, twipsPerPixel), ToPixels(t.top, twipsPerPixel),
                 ToPixels(t.width, twipsPerPixel), ToPixels(t.height, twipsPerPixel));
}

}  // namespace qm::qt::design
