#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

// The window's tooltips: one over lvInterfaceInfo that shows the row under the
// pointer, and one over the value labels.
namespace qm::win {

// A tip of its own rather than LVS_EX_INFOTIP: Wine's list view never asks for
// an info tip, and Windows asks only for the first column.
class ListRowTip {
  public:
    // text: the tip of a row; the empty text shows none.
    using Text = std::function<std::wstring(int row)>;

    ListRowTip() = default;
    ListRowTip(const ListRowTip&) = delete;
    ListRowTip& operator=(const ListRowTip&) = delete;

    // The tip over owner's list; throws when it cannot be made.
    void Create(HWND owner, HWND list, Text text);
    HWND Window() const { return m_tips; }
    void SetFont(HFONT font);
    // The row's cells are drawn otherwise now: a tip shown for it asks again.
    void RowChanged(int row);
    // The row and those behind it moved.
    void RowRemoved(int row);
    // A WM_NOTIFY of the window's; true when it was the tip asking for its text.
    bool Notify(NMHDR& header);

  private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);

    HWND m_tips = nullptr;
    HWND m_list = nullptr;
    Text m_text;
    std::wstring m_shown;
    int m_row = -1;
};

// The tips of the value labels; the tip control is made when the first tip is
// given.
class ValueLabelTips {
  public:
    // labels: those that may show a tip.
    void Attach(HWND owner, std::vector<HWND> labels);
    HWND Window() const { return m_tips; }
    void SetFont(HFONT font);
    // Lines end with '\n'; the empty text shows none.
    void Set(HWND label, const std::wstring& tip);

  private:
    HWND m_owner = nullptr;
    std::vector<HWND> m_labels;
    HFONT m_font = nullptr;
    HWND m_tips = nullptr;
};

}  // namespace qm::win
