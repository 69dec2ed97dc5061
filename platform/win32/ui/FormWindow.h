#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "CellFit.h"
#include "Design.h"
#include "DesignFonts.h"
#include "DialogFocus.h"
#include "DpiLayout.h"
#include "PictureBox.h"
#include "Tips.h"

// frmInterfaces as its design lays it out, in pixels of the screen it is on:
// the top-level window and its controls, with the design's fonts. The frames
// are group boxes drawn behind their controls; the controls themselves are
// children of the window, placed at the frame's place plus their own.
namespace qm::win {

class Artwork;

enum ControlId : int {
    kIdCmdHide = 100,
    kIdFrame1,
    kIdCombo1,
    kIdFrame2,
    kIdLvInterfaceInfo,
    kIdFrame3,
    kIdLabel1,
    kIdLabel2,
    kIdLblRecv,
    kIdLblSent,
    kIdCmdExit,
    kIdImage1,
};

// The window's class: the installer finds a running copy by it and closes it
// as the close box does.
inline constexpr wchar_t kWindowClass[] = L"QuillmereFrmInterfaces";

inline constexpr UINT_PTR kTimer1Id = 1;
// Tries again a tray add that the shell refused.
inline constexpr UINT_PTR kTrayRetryId = 2;

class FormWindow {
  public:
    // What the window passes on: every message it does not answer itself.
    // Return true when the message was handled, with its result in result.
    using Handler = std::function<bool(UINT message, WPARAM, LPARAM, LRESULT& result)>;

    explicit FormWindow(Handler handler);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND Window() const { return m_hwnd; }
    HWND Control(ControlId id) const { return GetDlgItem(m_hwnd, id); }
    UINT Dpi() const { return m_dpi; }
    double TwipsPerPixel() const { return design::kTwipsPerInch / m_dpi; }
    int Pixels(double twips) const { return design::ToPixels(twips, TwipsPerPixel()); }

    // The artwork drawn by Image1 and shown as the window's icons.
    void SetArtwork(const Artwork* artwork);
    void SetPicture(int n);

    // A column of lvInterfaceInfo with its width in twips (kept for new screens).
    void AddColumn(const std::wstring& header, double widthTwips);
    // A row of lvInterfaceInfo, scrolled into view, and the text of one of its
    // cells (0-based); each cell is fitted to its column as it is written.
    void AddRow(const std::wstring& label);
    // Removes 0-based row; the rows behind it move up.
    void RemoveRow(int row);
    void SetCellText(int row, int column, const std::wstring& text);
    // The font a cell is drawn with: the list's own, or a narrower one of the
    // same face where its text needs it.
    HFONT CellFont(int row, int column) const;
    // The whole texts of the row's cells that do not fit even at the narrowest
    // font, one a line; empty when every cell shows its whole text.
    std::wstring RowTip(int row) const;
    // The tooltip that shows a row's tip while the pointer rests on it.
    HWND CellTips() const { return m_rowTip.Window(); }
    // A value label keeps its design place and grows to the right when its
    // caption needs more room than the design gives.
    void SetValueCaption(ControlId label, const std::wstring& caption);
    // The tip a value label shows while the pointer rests on it; lines end
    // with '\n', the empty text shows none. The tip control is made when the
    // first tip is given.
    void SetLabelTip(ControlId label, const std::wstring& tip);
    HWND LabelTips() const { return m_labelTips.Window(); }
    // Where a menu asked for from the keyboard opens over the list: below
    // its focused row, or at its top-left corner; in screen pixels.
    POINT ListMenuPoint() const;

    // The open list of Combo1 as wide as its widest entry needs, within the
    // screen; before it opens. Once open, it is moved onto the screen if it
    // runs off it.
    void FitDroppedList();
    void KeepDroppedListOnScreen();

    // Centres the window on the work area of its monitor.
    void Centre();
    // The window was destroyed from outside (DestroyWindow on it).
    bool Destroyed() const { return m_hwnd == nullptr; }
    void Destroy();

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    // Places, sizes and fonts for dpi; at creation and when the window moves to
    // a screen of another resolution.
    void Layout(UINT dpi);
    void SetFonts();
    void PlaceControls();

    Handler m_handler;
    HWND m_hwnd = nullptr;
    UINT m_dpi = 96;
    DesignFonts m_fonts;
    std::vector<double> m_columnTwips;
    CellFits m_cells{m_fonts};
    ListRowTip m_rowTip;
    ValueLabelTips m_labelTips;
    PictureBox m_image1;
    DialogFocus m_focus;
};

}  // namespace qm::win
