/*
 * Runs two kinds of tooltip over the window's controls. ListRowTip registers the list with
 * callback text: the tip control asks for it by TTN_GETDISPINFOW, Notify finds the row under the
 * pointer and fetches its text, and a subclass of the list takes the tip down when the pointer
 * changes row. ValueLabelTips instead stores fixed texts in the tip control, which it creates at
 * the first tip that is not empty. In both, the owner and the font come from the window.
 */
#include "Tips.h"

#include <stdexcept>

#include "Module.h"

namespace qm::win {

namespace {

// Null on failure, which the callers turn into an exception. TTS_NOPREFIX keeps an '&' in a text
// visible, and TTS_ALWAYSTIP shows tips while the owner is inactive too.
HWND CreateTip(HWND owner) {
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, Instance(), nullptr);
}

// control shows the tip while the pointer rests on it.
void AddTool(HWND tips, HWND owner, HWND control, wchar_t* text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // TTF_IDISHWND makes uId a window handle, so the tool covers the whole control; with
    // TTF_SUBCLASS the tip control watches that window's mouse messages itself and nobody has to
    // relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

void ListRowTip::Create(HWND owner, HWND list, Text text) {
    m_tips = CreateTip(owner);
    if (!m_tips) throw std::runtime_error("cannot create the list's tip");
    m_list = list;
    m_text = std::move(text);
    AddTool(m_tips, owner, list, LPSTR_TEXTCALLBACKW);
    // The list's procedure gets a bare pointer to this object, which therefore has to outlive the
    // list window.
    SetWindowSubclass(list, &ListRowTip::ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void ListRowTip::SetFont(HFONT font) {
    SendMessageW(m_tips, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Wide enough for a long value on one line; a tip of two cells has two.
    SendMessageW(m_tips, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
}

void ListRowTip::RowChanged(int row) {
    if (row == m_row) SendMessageW(m_tips, TTM_UPDATE, 0, 0);
}

// Rows from the removed one on have new numbers, so m_row is forgotten if it was among them: with
// m_row 5, removing row 3 gives -1, and removing row 7 keeps 5.
void ListRowTip::RowRemoved(int row) {
    if (m_row >= row) m_row = -1;
}

bool ListRowTip::Notify(NMHDR& header) {
    if (header.hwndFrom != m_tips || header.code != TTN_GETDISPINFOW) return false;
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
    LVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(m_list, &hit.pt);
    SendMessageW(m_list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    m_row = hit.iItem;
    // The row is -1 when the pointer is over none, so m_text has to accept that. The text is kept
    // in a member because the tip control reads it through the pointer after this returns.
    m_shown = m_text(hit.iItem);
    info.lpszText = m_shown.data();
    info.szText[0] = L'\0';
    info.hinst = nullptr;
    return true;
}

LRESULT CALLBACK ListRowTip::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<ListRowTip*>(data);
    if (message == WM_MOUSEMOVE) {
        // A tip shown for one row goes when the pointer reaches another, so
        // that the next one asks for that row's text.
        LVHITTESTINFO hit{};
        // The halves are signed: 0xFFFF means -1, not 65535.
        hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.iItem != self->m_row) {
            if (IsWindowVisible(self->m_tips)) SendMessageW(self->m_tips, TTM_POP, 0, 0);
            self->m_row = hit.iItem;
        }
    } else if (message == WM_NCDESTROY) {
        // The subclass has to come off before the window is gone; the message still goes on down
        // the chain below.
        RemoveWindowSubclass(list, &ListRowTip::ListProc, id);
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

void ValueLabelTips::Attach(HWND owner, std::vector<HWND> labels) {
    m_owner = owner;
    m_labels = std::move(labels);
}

void ValueLabelTips::SetFont(HFONT font) {
    // Remembered because the tip control may not exist yet; Set applies it on creation.
    m_font = font;
    if (m_tips) SendMessageW(m_tips, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void ValueLabelTips::Set(HWND label, const std::wstring& tip) {
    if (!m_tips) {
        // With no tip control there is no text to clear.
        if (tip.empty()) return;
        m_tips = CreateTip(m_owner);
        if (!m_tips) throw std::runtime_error("cannot create the labels' tip");
        SendMessageW(m_tips, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        // Several lines, one per interface.
        SendMessageW(m_tips, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
        // All labels become tools at once with an empty text, so from here on giving a tip is only
        // a text update.
        for (HWND h : m_labels) {
            // A static control lets the pointer through to the window unless it notifies.
            SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) | SS_NOTIFY);
            AddTool(m_tips, m_owner, h, const_cast<wchar_t*>(L""));
        }
    }
    // The tip control shows "\r\n" line breaks.
    std::wstring text;
    for (wchar_t c : tip) {
        if (c == L'\n') text += L'\r';
        text += c;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_owner;
    // The owner and label handles together name the tool, so label has to be one of those given to
    // Attach.
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = text.data();
    SendMessageW(m_tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_tips, TTM_ACTIVATE, TRUE, 0);
}

}  // namespace qm::win
