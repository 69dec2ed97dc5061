/*
 * Chooses for each list cell the widest font that holds its text, and remembers the choice in
 * m_fits, whose rows run parallel to the list's. Fit measures and stores, CustomDraw applies the
 * stored font while the list paints, and Tip gathers the texts that stayed cut. Attach has to come
 * before any fitting, and MeasurePadding before the widths are right. InsertRow and RemoveRow must
 * follow each change of the list's rows, or the fits belong to the wrong ones.
 */
#include "CellFit.h"

#include <algorithm>
#include <stdexcept>

#include "Module.h"

namespace qm::win {

CellFits::~CellFits() {
    if (m_measure) DeleteDC(m_measure);
}

void CellFits::Attach(HWND list, std::function<void(int row)> refitted) {
    m_list = list;
    m_refitted = std::move(refitted);
}

void CellFits::MeasurePadding(HWND owner) {
    // A hidden list of the same font autosizes a column to a known text: what
    // it adds is the room the list keeps around a cell's text, on any screen.
    HWND probe = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 400, 100, owner,
                                 nullptr, Instance(), nullptr);
    if (!probe) throw std::runtime_error("cannot create a control");
    SendMessageW(probe, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts.Tahoma()), FALSE);
    wchar_t sample[] = L"x";
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 10;
    for (int c = 0; c < 2; ++c)
        SendMessageW(probe, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&column));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = sample;
    SendMessageW(probe, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    SendMessageW(probe, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    const int text = static_cast<int>(
        SendMessageW(probe, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(sample)));
    // Both columns are measured because the list may pad the first differently from the others.
    // The padding is the autosized width less the bare text: 19 pixels for a text of 7 leaves 12.
    for (int c = 0; c < 2; ++c) {
        ListView_SetColumnWidth(probe, c, LVSCW_AUTOSIZE);
        m_padding[c] = std::max(0, ListView_GetColumnWidth(probe, c) - text);
    }
    DestroyWindow(probe);
}

// Row at starts with both cells in the list's font and uncut. It must lie in 0..Rows(), where
// Rows() appends; nothing checks it here.
void CellFits::InsertRow(int at) {
    m_fits.insert(m_fits.begin() + at, std::vector<Cell>(2));
}

void CellFits::RemoveRow(int row) {
    m_fits.erase(m_fits.begin() + row);
}

void CellFits::Fit(int row, int column, const std::wstring& text) {
    if (row < 0 || row >= Rows() || column < 0 || column > 1) return;
    // Rows carry two cells from the start, but a column not yet added has no width to fit into.
    if (column >= m_columns) return;
    const int room = ListView_GetColumnWidth(m_list, column) - m_padding[column];
    if (!m_measure) m_measure = CreateCompatibleDC(nullptr);
    // The window's own context is a fallback for when no memory context can be made. It is
    // borrowed, so it is released below, while m_measure is kept for the next call.
    HDC dc = m_measure ? m_measure : GetDC(m_list);
    HGDIOBJ old = SelectObject(dc, m_fonts.Tahoma());
    const auto fits = [&](HFONT font) {
        SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx <= room;
    };
    const std::vector<HFONT>& narrow = m_fonts.Narrow();
    Cell fit;
    if (!fits(m_fonts.Tahoma())) {
        // Assume the narrowest face and a cut, then let the first face that fits replace both.
        // With 50 pixels of room and faces measuring 55, 49 and 44, index 1 is taken, uncut. With
        // no narrow faces the index is -1, the list's font, and the cell counts as cut.
        fit.font = static_cast<int>(narrow.size()) - 1;
        fit.cut = true;
        for (std::size_t i = 0; i < narrow.size(); ++i) {
            if (fits(narrow[i])) {
                fit = Cell{static_cast<int>(i), false};
                break;
            }
        }
    }
    SelectObject(dc, old);
    if (dc != m_measure) ReleaseDC(m_list, dc);
    Cell& was = m_fits[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    // An unchanged fit costs no redraw and no callback.
    if (was.font == fit.font && was.cut == fit.cut) return;
    was = fit;
    ListView_RedrawItems(m_list, row, row);
    if (m_refitted) m_refitted(row);
}

void CellFits::FitAll() {
    for (int row = 0; row < Rows(); ++row)
        for (int column = 0; column < 2; ++column) Fit(row, column, Text(row, column));
}

HFONT CellFits::Font(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0 || column > 1) return m_fonts.Tahoma();
    const int font = m_fits[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].font;
    const std::vector<HFONT>& narrow = m_fonts.Narrow();
    if (font < 0 || narrow.empty()) return m_fonts.Tahoma();
    // A stored index can outlive the faces it was chosen from when the fonts are made anew with
    // fewer of them. Until the cell is fitted again, index 4 among three faces is held to 2.
    return narrow[std::min<std::size_t>(static_cast<std::size_t>(font), narrow.size() - 1)];
}

std::wstring CellFits::Tip(int row) const {
    std::wstring tip;
    if (row < 0 || row >= Rows()) return tip;
    for (int column = 0; column < 2; ++column) {
        if (!m_fits[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].cut) continue;
        if (!tip.empty()) tip += L"\r\n";
        tip += Text(row, column);
    }
    return tip;
}

// The list asks stage by stage: the first answer requests a call per row, the second a call per
// cell, and only there is the font selected. CDRF_NEWFONT tells the list that the font in its
// context has changed.
LRESULT CellFits::CustomDraw(NMLVCUSTOMDRAW& draw) const {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // Every cell names its font: one a cell before it chose stays selected.
            SelectObject(draw.nmcd.hdc,
                         Font(static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem));
            return CDRF_NEWFONT;
        default:
            return CDRF_DODEFAULT;
    }
}

std::wstring CellFits::Text(int row, int column) const {
    std::wstring text(256, L'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        const auto n = static_cast<std::size_t>(SendMessageW(
            m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // A text that fills the buffer may have been truncated, so it is read again at twice the
        // size. With 256 units a result of 254 is accepted, while 255 leads to another try with
        // 512.
        if (n + 1 < text.size()) {
            text.resize(n);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

}  // namespace qm::win
