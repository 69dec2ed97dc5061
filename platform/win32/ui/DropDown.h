#pragma once

#include <windows.h>

// Combo1, a drop-down list: its closed field at the design's height, its open
// list as wide as its entries need and on the screen.
namespace qm::win {

// Items the drop-down list shows before it scrolls.
inline constexpr int kComboVisibleItems = 12;

// The closed field height pixels high, whatever its font would make it.
void SizeComboField(HWND combo, int height);
// The open list as wide as its widest entry needs, within the screen; before
// it opens.
void FitDroppedList(HWND combo, UINT dpi);
// The open list moved onto the screen if it runs off it.
void KeepDroppedListOnScreen(HWND combo);

}  // namespace qm::win
