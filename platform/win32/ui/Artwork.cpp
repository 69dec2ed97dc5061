/*
 * Loads the pictures once into a masked image list and the icons once per resolution, then serves
 * both by 1-based number. SetDpi picks or loads the set that m_current points at, and the icon
 * getters read that set. Sets stay in m_sets until the destructor, so a handle given out at one
 * resolution can still be traced back to its number at another.
 */
#include "Artwork.h"

#include <stdexcept>

#include "ResourceIds.h"
#include "SystemMetrics.h"

namespace qm::win {

namespace {

constexpr COLORREF kMaskColour = RGB(192, 192, 192);

void CheckIndex(int n) {
    if (n < 1 || n > Artwork::kCount) throw std::out_of_range("invalid index");
}

HICON LoadIconAt(HINSTANCE instance, int id, int size) {
    auto icon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (!icon) throw std::runtime_error("cannot load icon " + std::to_string(id));
    return icon;
}

}  // namespace

Artwork::Artwork(HINSTANCE instance, UINT dpi) : m_instance(instance) {
    m_pictures = ImageList_Create(kPictureSize, kPictureSize, ILC_COLOR24 | ILC_MASK, kCount, 0);
    if (!m_pictures) throw std::runtime_error("cannot create an image list");
    for (int n = 1; n <= kCount; ++n) {
        HBITMAP bitmap =
            static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(QM_IDB_PICTURE1 + n - 1),
                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        if (!bitmap) throw std::runtime_error("cannot load picture " + std::to_string(n));
        // The image list keeps its own copy, so the bitmap can be deleted at once. Pictures are
        // added in order, which puts picture n at index n - 1, where DrawPicture looks for it.
        ImageList_AddMasked(m_pictures, bitmap, kMaskColour);
        DeleteObject(bitmap);
    }
    // A constructor that throws gets no destructor call, so what was loaded has to be released
    // here.
    try {
        SetDpi(dpi);
    } catch (...) {
        for (Icons& icons : m_sets) Free(icons);
        ImageList_Destroy(m_pictures);
        throw;
    }
}

// A resolution met before only moves m_current. A new one is loaded into a local set that joins
// m_sets when complete, so a failed load frees its own icons and leaves the current set in use.
void Artwork::SetDpi(UINT dpi) {
    for (std::size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i].dpi == dpi) {
            m_current = i;
            return;
        }
    }
    Icons icons;
    icons.dpi = dpi;
    try {
        const int small = MetricAt(SM_CXSMICON, dpi);
        for (int n = 1; n <= kCount; ++n)
            icons.tray[n - 1] = LoadIconAt(m_instance, QM_IDI_TRAY1 + n - 1, small);
        icons.windowSmall = LoadIconAt(m_instance, QM_IDI_WINDOW, small);
        icons.windowLarge = LoadIconAt(m_instance, QM_IDI_WINDOW, MetricAt(SM_CXICON, dpi));
    } catch (...) {
        Free(icons);
        throw;
    }
    m_sets.push_back(icons);
    m_current = m_sets.size() - 1;
}

void Artwork::Free(Icons& icons) {
    for (HICON& icon : icons.tray) {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
    }
    for (HICON* icon : {&icons.windowSmall, &icons.windowLarge}) {
        if (*icon) DestroyIcon(*icon);
        *icon = nullptr;
    }
}

Artwork::~Artwork() {
    for (Icons& icons : m_sets) Free(icons);
    if (m_pictures) ImageList_Destroy(m_pictures);
}

HICON Artwork::TrayIcon(int n) const {
    CheckIndex(n);
    return m_sets[m_current].tray[n - 1];
}

void Artwork::DrawPicture(HDC dc, const RECT& box, int n, COLORREF background) const {
    CheckIndex(n);
    const int w = box.right - box.left, h = box.bottom - box.top;
    // At exactly 32 x 32 no scaling is needed and the image list draws straight into dc.
    if (w == kPictureSize && h == kPictureSize) {
        ImageList_DrawEx(m_pictures, n - 1, dc, box.left, box.top, w, h, background, CLR_NONE,
                         ILD_NORMAL);
        return;
    }
    // Drawn at its own size first, then scaled pixel by pixel: the artwork is
    // drawn for 32 x 32 and stays crisp.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, kPictureSize, kPictureSize);
    HGDIOBJ old = SelectObject(memory, canvas);
    ImageList_DrawEx(m_pictures, n - 1, memory, 0, 0, kPictureSize, kPictureSize, background,
                     CLR_NONE, ILD_NORMAL);
    // COLORONCOLOR drops or repeats whole pixels instead of blending them: a 64 x 64 box shows
    // each source pixel as a 2 x 2 block.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, box.left, box.top, w, h, memory, 0, 0, kPictureSize, kPictureSize, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
}

std::uint32_t Artwork::IconHandle(int n) const {
    return ToHandle32(TrayIcon(n));
}

// Searches the sets of all resolutions, not just the current one: a handle taken at 96 dpi still
// gives its number after a switch to 144.
int Artwork::IconOfHandle(std::uint32_t handle) const {
    if (handle == 0) return 0;
    for (const Icons& icons : m_sets)
        for (int n = 1; n <= kCount; ++n)
            if (ToHandle32(icons.tray[n - 1]) == handle) return n;
    return 0;
}

}  // namespace qm::win
