#pragma once

#include <cmath>

// The window's design, shared by every toolkit: places and sizes in twips
// (1/1440 inch) from the top-left corner of the container's client area.
namespace qm::design {

struct Twips {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kClientWidth = 6480;
inline constexpr int kClientHeight = 7245;

inline constexpr Twips kCmdHide{5160, 240, 1215, 375};
inline constexpr Twips kCmdExit{5160, 720, 1215, 375};
inline constexpr Twips kFrame1{120, 120, 4935, 615};
inline constexpr Twips kCombo1{120, 240, 4695, 315};
inline constexpr Twips kFrame2{120, 840, 4935, 5295};
inline constexpr Twips kLvInterfaceInfo{120, 240, 4695, 4935};
inline constexpr Twips kFrame3{120, 6240, 4935, 855};
inline constexpr Twips kImage1{240, 240, 480, 480};
inline constexpr Twips kLabel1{1800, 240, 1125, 195};
inline constexpr Twips kLabel2{1800, 480, 825, 195};
inline constexpr Twips kLblRecv{3000, 240, 975, 255};
inline constexpr Twips kLblSent{3000, 480, 975, 255};

// A value label grows to the right up to this far from its frame's edge.
inline constexpr int kValueLabelClearance = 120;

inline constexpr double kFontPoints = 8.25;
// How far a list cell's font may be narrowed below the list's own, in percent
// of its width, to fit its column; a text that does not fit even so shows
// whole in a tip.
inline constexpr int kCellMinimumStretch = 70;
inline constexpr unsigned kTimerMs = 200;
inline constexpr double kTwipsPerInch = 1440.0;

inline int ToPixels(double twips, double twipsPerPixel) {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

}  // namespace qm::design
