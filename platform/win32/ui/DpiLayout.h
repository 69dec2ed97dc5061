#pragma once

#include <windows.h>

#include <string>

#include "Design.h"

// The design's places and sizes in the pixels of the screen a window is on.
namespace qm::win {

// The resolution of the screen a window is on, in dots per inch.
UINT DpiOf(HWND hwnd);

// A caption's size in a label's font, as the label draws it.
SIZE CaptionSize(HWND label, const std::wstring& caption);

// A control at its design place inside its frame (all zero: the window).
void PlaceControl(HWND control, const design::Twips& frame, const design::Twips& place,
                  double twipsPerPixel);
// A label as large as its caption, where it stands.
void SizeToCaption(HWND label);
// A value label at its design place, as wide as its caption needs up to its
// frame's edge.
void SizeValueLabel(HWND label, const design::Twips& frame, const design::Twips& place,
                    double twipsPerPixel);
// The window's client area exactly width by height pixels, whatever frame the
// system gives it.
void SizeClientArea(HWND window, int width, int height, DWORD style, DWORD exStyle, UINT dpi);
// Centres the window on the work area of its monitor.
void CentreOnWorkArea(HWND window);

}  // namespace qm::win
