/*
 * Paints one artwork picture in answer to the window's WM_DRAWITEM; the setters only store what to
 * show and invalidate the control, so the drawing itself follows later.
 */
#include "PictureBox.h"

#include "Artwork.h"

namespace qm::win {

void PictureBox::SetArtwork(const Artwork* artwork) {
    m_artwork = artwork;
    InvalidateRect(m_control, nullptr, FALSE);
}

void PictureBox::SetPicture(int n) {
    if (n == m_picture) return;
    m_picture = n;
    InvalidateRect(m_control, nullptr, FALSE);
}

bool PictureBox::Draw(const DRAWITEMSTRUCT& item) const {
    if (item.hwndItem != m_control) return false;
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    // Filled even without artwork, so an early draw still gives a plain face-coloured area.
    if (!m_artwork) {
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    m_artwork->DrawPicture(item.hDC, item.rcItem, m_picture, background);
    return true;
}

}  // namespace qm::win
