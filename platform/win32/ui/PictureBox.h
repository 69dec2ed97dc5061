#pragma once

#include <windows.h>

// Image1: an owner-drawn static that shows one of the artwork's pictures on
// the window's face colour.
namespace qm::win {

class Artwork;

class PictureBox {
  public:
    void Attach(HWND control) { m_control = control; }
    void SetArtwork(const Artwork* artwork);
    // n: the artwork's picture, 1-based.
    void SetPicture(int n);
    // A WM_DRAWITEM of the window's; true when it was Image1's.
    bool Draw(const DRAWITEMSTRUCT& item) const;

  private:
    HWND m_control = nullptr;
    const Artwork* m_artwork = nullptr;
    int m_picture = 2;  // the design's first picture
};

}  // namespace qm::win
