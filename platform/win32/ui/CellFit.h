#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "DesignFonts.h"

// The cells of lvInterfaceInfo's two columns fitted to their columns: each
// drawn in the list's font, or in a narrower face of it where its text needs
// one, and marked cut where even the narrowest face does not hold it.
namespace qm::win {

class CellFits {
  public:
    explicit CellFits(const DesignFonts& fonts) : m_fonts(fonts) {}
    ~CellFits();
    CellFits(const CellFits&) = delete;
    CellFits& operator=(const CellFits&) = delete;

    // refitted: a row whose cells are drawn otherwise now, after it is redrawn.
    void Attach(HWND list, std::function<void(int row)> refitted);
    // The room a column leaves the text, as the list's own autosizing pads it;
    // measured in the list's font with a hidden list of owner's.
    void MeasurePadding(HWND owner);
    void AddColumn() { ++m_columns; }
    void InsertRow(int at);
    void RemoveRow(int row);
    int Rows() const { return static_cast<int>(m_fits.size()); }

    // text: what the cell holds now.
    void Fit(int row, int column, const std::wstring& text);
    // Every cell again, with the text it holds.
    void FitAll();

    // The font a cell is drawn with.
    HFONT Font(int row, int column) const;
    // The whole texts of the row's cut cells, one a line; empty when none is.
    std::wstring Tip(int row) const;
    // The list's NM_CUSTOMDRAW: every cell drawn in its font.
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw) const;

  private:
    std::wstring Text(int row, int column) const;

    // The index into the fonts' narrow faces (-1: the list's font), and
    // whether even the narrowest one cuts the text.
    struct Cell {
        int font = -1;
        bool cut = false;
    };

    const DesignFonts& m_fonts;
    HWND m_list = nullptr;
    std::function<void(int row)> m_refitted;
    int m_columns = 0;
    // What each column adds to a text's width before the list cuts it.
    int m_padding[2] = {0, 0};
    std::vector<std::vector<Cell>> m_fits;
    // Where texts are measured: a memory context of the screen measures as
    // the list's own does (the faces' sizes are in pixels) without asking
    // for a window's context on every cell set.
    HDC m_measure = nullptr;
};

}  // namespace qm::win
