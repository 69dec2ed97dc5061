#pragma once

#include <QFont>

namespace qm::qt {

// The design's fonts on this desktop: its sans family at 8.25 points, no
// wider than the design's own font. The whole window's font is narrowed to no
// less than this stretch, in percent; a list cell's text may go further, to
// kCellMinimumStretch, in that cell alone.
inline constexpr int kWindowFontMinimumStretch = 80;
QFont DesignFont(bool bold, double twipsPerPixel, double scale = 1.0);

}  // namespace qm::qt
