#include "DesignFonts.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <stdexcept>

#include "Design.h"
#include "SystemMetrics.h"

namespace qm::win {

using namespace design;

namespace {

// A font of the design: face, 8.25 points, at dpi.
HFONT DesignFont(const wchar_t* face, bool bold, BYTE charset, UINT dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(kFontPoints * dpi / 72.0));
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = charset;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

// The self-sizing "Bytes received:" must leave the total beside it clear. A
// face that runs wider here than the design's (another Tahoma, or a stand-in
// for it) is made a pixel smaller at a time until that caption fits: its
// glyphs then still draw within what they measure, which a narrowed face's
// do not.
HFONT FittedDesignFont(const wchar_t* face, UINT dpi, double twipsPerPixel) {
    const wchar_t caption[] = L"Bytes received:";
    const int room = ToPixels(kLblRecv.left - kLabel1.left, twipsPerPixel);
    LOGFONTW lf{};
    HFONT font = DesignFont(face, false, DEFAULT_CHARSET, dpi);
    GetObjectW(font, sizeof(lf), &lf);
    const LONG smallest = lf.lfHeight * 3 / 4;  // heights are negative
    HDC dc = GetDC(nullptr);
    for (;;) {
        HGDIOBJ old = SelectObject(dc, font);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, caption, static_cast<int>(wcslen(caption)), &r,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        if (r.right <= room || lf.lfHeight >= smallest) break;
        ++lf.lfHeight;
        DeleteObject(font);
        font = CreateFontIndirectW(&lf);
    }
    ReleaseDC(nullptr, dc);
    return font;
}

// The system's message font at dpi: what a window without a font of its own uses.
HFONT DefaultFont(UINT dpi) {
    const LOGFONTW font = MessageFontAt(dpi);
    return CreateFontIndirectW(&font);
}

}  // namespace

DesignFonts::~DesignFonts() {
    Free();
}

void DesignFonts::Make(UINT dpi, double twipsPerPixel) {
    Free();
    m_tahoma = FittedDesignFont(L"Tahoma", dpi, twipsPerPixel);
    m_frame = DesignFont(L"MS Sans Serif", true, RUSSIAN_CHARSET, dpi);
    m_default = DefaultFont(dpi);
    if (!m_tahoma || !m_frame || !m_default) throw std::runtime_error("cannot create a font");
    MakeNarrow();
}

void DesignFonts::MakeNarrow() {
    // The list's face at every whole average width down to the narrowest
    // allowed; GDI takes no finer step.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_tahoma);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    LOGFONTW lf{};
    GetObjectW(m_tahoma, sizeof(lf), &lf);
    const LONG normal = metrics.tmAveCharWidth;
    // Never below a legible width: at five pixels of average width D turns
    // into O and 0 into a slashed one; the tip shows such a cell whole instead.
    const LONG narrowest =
        std::max<LONG>((normal * kCellMinimumStretch + 99) / 100, kCellLegibleAverageWidth);
    for (lf.lfWidth = normal - 1; lf.lfWidth >= narrowest && lf.lfWidth > 0; --lf.lfWidth) {
        HFONT f = CreateFontIndirectW(&lf);
        if (!f) throw std::runtime_error("cannot create a font");
        m_narrow.push_back(f);
    }
}

void DesignFonts::Free() {
    for (HFONT* f : {&m_tahoma, &m_frame, &m_default}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
    for (HFONT f : m_narrow) DeleteObject(f);
    m_narrow.clear();
}

}  // namespace qm::win
