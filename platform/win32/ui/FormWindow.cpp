#include "FormWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <stdexcept>

#include "Artwork.h"
#include "SystemMetrics.h"
#include "User32.h"

namespace qm::win {

using namespace design;

namespace {

// No WS_CLIPCHILDREN: the window paints the inside of its frames, which
// group boxes leave to their parent.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
// Items the drop-down list shows before it scrolls.
constexpr int kComboVisibleItems = 12;
// What the open list keeps beside an entry's text, each side, at 96 dpi.
constexpr int kDroppedTextMargin = 3;

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

void RegisterClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassExW(&wc)) throw std::runtime_error("cannot register the window class");
        return true;
    }();
    (void)registered;
}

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

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
           DWORD exStyle = 0) {
    HWND h = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0,
                             0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             Instance(), nullptr);
    if (!h) throw std::runtime_error("cannot create a control");
    return h;
}

constexpr Twips kWindowOrigin{0, 0, 0, 0};

}  // namespace

SIZE CaptionSize(HWND label, const std::wstring& caption) {
    // Measured as the label draws it: a narrowed face's glyphs can run past
    // the sum of their advances, and the last one would be cut.
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

UINT DpiOf(HWND hwnd) {
    using ForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = UserEntry<ForWindow>("GetDpiForWindow");
    if (forWindow && hwnd) {
        if (UINT dpi = forWindow(hwnd)) return dpi;
    }
    HDC dc = GetDC(hwnd);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(hwnd, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

FormWindow::FormWindow(Handler handler) : m_handler(std::move(handler)) {
    RegisterClassOnce();
    m_hwnd = CreateWindowExW(kExStyle, kWindowClass, L"Network Interfaces Information", kStyle,
                             CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, Instance(),
                             nullptr);
    if (!m_hwnd) throw std::runtime_error("cannot create the window");
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::Proc));
    CreateControls();
    Layout(DpiOf(m_hwnd));
}

FormWindow::~FormWindow() {
    Destroy();
    FreeFonts();
}

void FormWindow::Destroy() {
    if (!m_hwnd) return;
    HWND h = m_hwnd;
    DestroyWindow(h);
}

void FormWindow::CreateControls() {
    // In the design's tab order, which is the z-order too: the dialog manager
    // takes a frame's access key to the control after it ("&Select Interface"
    // to Combo1). A frame is transparent, so that it neither clips the
    // controls inside it nor hides them.
    const DWORD frame = WS_EX_TRANSPARENT;
    Child(m_hwnd, WC_BUTTONW, L"&Hide", WS_TABSTOP | BS_PUSHBUTTON, kIdCmdHide);
    Child(m_hwnd, WC_BUTTONW, L"&Select Interface", BS_GROUPBOX, kIdFrame1, frame);
    Child(m_hwnd, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kIdCombo1);
    Child(m_hwnd, WC_BUTTONW, L"Interface Information", BS_GROUPBOX, kIdFrame2, frame);
    HWND lv = Child(
        m_hwnd, WC_LISTVIEWW, L"",
        WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
        kIdLvInterfaceInfo);
    ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // A tip of its own rather than LVS_EX_INFOTIP: Wine's list view never asks
    // for an info tip, and Windows asks only for the first column.
    m_tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, Instance(), nullptr);
    if (!m_tips) throw std::runtime_error("cannot create the list's tip");
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(lv);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(m_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SetWindowSubclass(lv, &FormWindow::ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
    Child(m_hwnd, WC_BUTTONW, L"Traffic Summary", BS_GROUPBOX, kIdFrame3, frame);
    const DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    Child(m_hwnd, WC_STATICW, L"Bytes received:", label, kIdLabel1);
    Child(m_hwnd, WC_STATICW, L"Bytes sent:", label, kIdLabel2);
    Child(m_hwnd, WC_STATICW, L"000 000 000", label, kIdLblRecv);
    Child(m_hwnd, WC_STATICW, L"000 000 000", label, kIdLblSent);
    Child(m_hwnd, WC_BUTTONW, L"E&xit", WS_TABSTOP | BS_PUSHBUTTON, kIdCmdExit);
    Child(m_hwnd, WC_STATICW, L"", SS_OWNERDRAW, kIdImage1);
    SendMessageW(Control(kIdCombo1), CB_SETMINVISIBLE, kComboVisibleItems, 0);
}

void FormWindow::MakeFonts() {
    FreeFonts();
    m_tahoma = FittedDesignFont(L"Tahoma", m_dpi, TwipsPerPixel());
    m_frameFont = DesignFont(L"MS Sans Serif", true, RUSSIAN_CHARSET, m_dpi);
    m_defaultFont = DefaultFont(m_dpi);
    if (!m_tahoma || !m_frameFont || !m_defaultFont)
        throw std::runtime_error("cannot create a font");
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
        m_narrowFonts.push_back(f);
    }
}

void FormWindow::FreeFonts() {
    for (HFONT* f : {&m_tahoma, &m_frameFont, &m_defaultFont}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
    for (HFONT f : m_narrowFonts) DeleteObject(f);
    m_narrowFonts.clear();
}

void FormWindow::PlaceControl(ControlId id, const Twips& frame, const Twips& place) {
    const design::Pixels p =
        ToPixels(Twips{frame.left + place.left, frame.top + place.top, place.width, place.height},
                 TwipsPerPixel());
    SetWindowPos(Control(id), nullptr, p.left, p.top, p.width, p.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SizeComboField() {
    // The closed field is as high as its font makes it unless told: the
    // design's height is what it must be, on every screen.
    HWND combo = Control(kIdCombo1);
    const int want = Pixels(kCombo1.height);
    // What the field is told and what it reports need not be the same
    // measure (Wine adds its border to one), so the step goes from the first.
    auto field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT r;
        GetWindowRect(combo, &r);
        const int off = want - (r.bottom - r.top);
        if (off == 0 || field + off <= 0) return;
        field += off;
        SendMessageW(combo, CB_SETITEMHEIGHT, WPARAM(-1), field);
    }
}

void FormWindow::FitDroppedList() {
    HWND combo = Control(kIdCombo1);
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    int widest = 0;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n <= 0) continue;
        text.assign(static_cast<std::size_t>(n) + 1, L'\0');
        const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                         reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        if (got > 0 && GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(got), &size))
            widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    // The list's margins beside the text, its border, and its scroll bar when
    // it holds more than it shows.
    int extra = 2 * MulDiv(kDroppedTextMargin, static_cast<int>(m_dpi), 96) +
                2 * MetricAt(SM_CXEDGE, m_dpi);
    if (count > kComboVisibleItems) extra += MetricAt(SM_CXVSCROLL, m_dpi);
    RECT field;
    GetWindowRect(combo, &field);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(combo, MONITOR_DEFAULTTONEAREST), &info);
    const int screen = info.rcWork.right - info.rcWork.left;
    const int width = std::min(std::max<int>(widest + extra, field.right - field.left), screen);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void FormWindow::KeepDroppedListOnScreen() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!GetComboBoxInfo(Control(kIdCombo1), &info) || !info.hwndList ||
        !IsWindowVisible(info.hwndList))
        return;
    RECT list;
    GetWindowRect(info.hwndList, &list);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(info.hwndList, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    int dx = 0;
    if (list.right > area.right) dx = area.right - list.right;
    if (list.left + dx < area.left) dx = area.left - list.left;
    if (dx != 0)
        SetWindowPos(info.hwndList, nullptr, list.left + dx, list.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SizeToCaption(ControlId id) {
    HWND h = Control(id);
    wchar_t text[64];
    GetWindowTextW(h, text, 64);
    const SIZE size = CaptionSize(h, text);
    SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::Layout(UINT dpi) {
    m_dpi = dpi ? dpi : 96;
    MakeFonts();
    const auto font = [this](ControlId id, HFONT f) {
        SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    };
    font(kIdCmdHide, m_tahoma);
    font(kIdCmdExit, m_defaultFont);
    for (ControlId id : {kIdFrame1, kIdFrame2, kIdFrame3}) font(id, m_frameFont);
    for (ControlId id :
         {kIdCombo1, kIdLvInterfaceInfo, kIdLabel1, kIdLabel2, kIdLblRecv, kIdLblSent})
        font(id, m_tahoma);

    PlaceControl(kIdCmdHide, kWindowOrigin, kCmdHide);
    PlaceControl(kIdCmdExit, kWindowOrigin, kCmdExit);
    PlaceControl(kIdFrame1, kWindowOrigin, kFrame1);
    PlaceControl(kIdFrame2, kWindowOrigin, kFrame2);
    PlaceControl(kIdFrame3, kWindowOrigin, kFrame3);
    // The design's height is the closed field's; the open list hangs below it.
    Twips combo = kCombo1;
    combo.height *= kComboVisibleItems;
    PlaceControl(kIdCombo1, kFrame1, combo);
    SizeComboField();
    PlaceControl(kIdLvInterfaceInfo, kFrame2, kLvInterfaceInfo);
    PlaceControl(kIdImage1, kFrame3, kImage1);
    PlaceControl(kIdLabel1, kFrame3, kLabel1);
    PlaceControl(kIdLabel2, kFrame3, kLabel2);
    PlaceControl(kIdLblRecv, kFrame3, kLblRecv);
    PlaceControl(kIdLblSent, kFrame3, kLblSent);
    // Label1 and Label2 size themselves to their captions.
    SizeToCaption(kIdLabel1);
    SizeToCaption(kIdLabel2);
    for (ControlId id : {kIdLblRecv, kIdLblSent}) SizeValueLabel(id);
    for (std::size_t i = 0; i < m_columnTwips.size(); ++i)
        ListView_SetColumnWidth(Control(kIdLvInterfaceInfo), static_cast<int>(i),
                                Pixels(m_columnTwips[i]));
    SendMessageW(m_tips, WM_SETFONT, reinterpret_cast<WPARAM>(m_tahoma), FALSE);
    // Wide enough for a long value on one line; a tip of two cells has two.
    SendMessageW(m_tips, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
    if (m_labelTips)
        SendMessageW(m_labelTips, WM_SETFONT, reinterpret_cast<WPARAM>(m_tahoma), FALSE);
    MeasureCellPadding();
    FitCells();

    RECT frame{0, 0, Pixels(kClientWidth), Pixels(kClientHeight)};
    using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = UserEntry<ForDpi>("AdjustWindowRectExForDpi");
    if (adjustForDpi)
        adjustForDpi(&frame, kStyle, FALSE, kExStyle, m_dpi);
    else
        AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    SetWindowPos(m_hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the window really got may differ from the computed one (its
    // borders follow the screen the system last placed it on): the client
    // area is what must come out right.
    RECT client, outer;
    GetClientRect(m_hwnd, &client);
    GetWindowRect(m_hwnd, &outer);
    const int dx = Pixels(kClientWidth) - client.right;
    const int dy = Pixels(kClientHeight) - client.bottom;
    if (dx != 0 || dy != 0)
        SetWindowPos(m_hwnd, nullptr, 0, 0, outer.right - outer.left + dx,
                     outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void FormWindow::SetArtwork(const Artwork* artwork) {
    m_artwork = artwork;
    if (m_artwork) {
        SendMessageW(m_hwnd, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(m_artwork->WindowIcon(false)));
        SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(m_artwork->WindowIcon(true)));
    }
    InvalidateRect(Control(kIdImage1), nullptr, FALSE);
}

void FormWindow::SetPicture(int n) {
    if (n == m_picture) return;
    m_picture = n;
    InvalidateRect(Control(kIdImage1), nullptr, FALSE);
}

void FormWindow::AddColumn(const std::wstring& header, double widthTwips) {
    HWND lv = Control(kIdLvInterfaceInfo);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = Pixels(widthTwips);
    column.pszText = const_cast<wchar_t*>(header.c_str());
    const int at = static_cast<int>(m_columnTwips.size());
    if (SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at),
                     reinterpret_cast<LPARAM>(&column)) < 0)
        throw std::runtime_error("cannot add a column");
    m_columnTwips.push_back(widthTwips);
    FitCells();
}

void FormWindow::AddRow(const std::wstring& label) {
    HWND lv = Control(kIdLvInterfaceInfo);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(label.c_str());
    const LRESULT at = SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (at < 0) throw std::runtime_error("cannot add a row");
    m_fits.insert(m_fits.begin() + at, std::vector<CellFit>(2));
    FitCell(static_cast<int>(at), 0, label);
    // The design's rows all fit; a row the user asked for beyond them is
    // shown rather than left below the list's edge.
    SendMessageW(lv, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
}

void FormWindow::RemoveRow(int row) {
    HWND lv = Control(kIdLvInterfaceInfo);
    if (row < 0 || row >= static_cast<int>(m_fits.size())) throw std::out_of_range("invalid index");
    if (!SendMessageW(lv, LVM_DELETEITEM, static_cast<WPARAM>(row), 0))
        throw std::runtime_error("cannot remove a row");
    m_fits.erase(m_fits.begin() + row);
    if (m_tipRow >= row) m_tipRow = -1;
}

POINT FormWindow::ListMenuPoint() const {
    HWND lv = Control(kIdLvInterfaceInfo);
    POINT at{Pixels(150), 0};
    const int focused =
        static_cast<int>(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    RECT row{};
    row.left = LVIR_BOUNDS;
    RECT client{};
    GetClientRect(lv, &client);
    if (focused >= 0 &&
        SendMessageW(lv, LVM_GETITEMRECT, static_cast<WPARAM>(focused),
                     reinterpret_cast<LPARAM>(&row)) &&
        row.bottom > client.top && row.bottom <= client.bottom)
        at.y = row.bottom;
    ClientToScreen(lv, &at);
    return at;
}

void FormWindow::SetLabelTip(ControlId id, const std::wstring& tip) {
    HWND label = Control(id);
    if (!m_labelTips) {
        if (tip.empty()) return;
        m_labelTips =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, Instance(), nullptr);
        if (!m_labelTips) throw std::runtime_error("cannot create the labels' tip");
        SendMessageW(m_labelTips, WM_SETFONT, reinterpret_cast<WPARAM>(m_tahoma), FALSE);
        // Several lines, one per interface.
        SendMessageW(m_labelTips, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
        for (ControlId each : {kIdLblRecv, kIdLblSent}) {
            HWND h = Control(each);
            // A static control lets the pointer through to the window unless it notifies.
            SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) | SS_NOTIFY);
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = m_hwnd;
            tool.uId = reinterpret_cast<UINT_PTR>(h);
            tool.lpszText = const_cast<wchar_t*>(L"");
            SendMessageW(m_labelTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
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
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = text.data();
    SendMessageW(m_labelTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_labelTips, TTM_ACTIVATE, TRUE, 0);
}

void FormWindow::SetCellText(int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(Control(kIdLvInterfaceInfo), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    FitCell(row, column, text);
}

std::wstring FormWindow::CellText(int row, int column) const {
    std::wstring text(256, L'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        const auto n = static_cast<std::size_t>(
            SendMessageW(Control(kIdLvInterfaceInfo), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item)));
        if (n + 1 < text.size()) {
            text.resize(n);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

void FormWindow::MeasureCellPadding() {
    // A hidden list of the same font autosizes a column to a known text: what
    // it adds is the room the list keeps around a cell's text, on any screen.
    HWND probe = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 400, 100,
                                 m_hwnd, nullptr, Instance(), nullptr);
    if (!probe) throw std::runtime_error("cannot create a control");
    SendMessageW(probe, WM_SETFONT, reinterpret_cast<WPARAM>(m_tahoma), FALSE);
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
    for (int c = 0; c < 2; ++c) {
        ListView_SetColumnWidth(probe, c, LVSCW_AUTOSIZE);
        m_cellPadding[c] = std::max(0, ListView_GetColumnWidth(probe, c) - text);
    }
    DestroyWindow(probe);
}

void FormWindow::FitCell(int row, int column, const std::wstring& text) {
    if (row < 0 || row >= static_cast<int>(m_fits.size()) || column < 0 || column > 1) return;
    HWND lv = Control(kIdLvInterfaceInfo);
    if (column >= static_cast<int>(m_columnTwips.size())) return;
    const int room = ListView_GetColumnWidth(lv, column) - m_cellPadding[column];
    HDC dc = GetDC(lv);
    HGDIOBJ old = SelectObject(dc, m_tahoma);
    const auto fits = [&](HFONT font) {
        SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx <= room;
    };
    CellFit fit;
    if (!fits(m_tahoma)) {
        fit.font = static_cast<int>(m_narrowFonts.size()) - 1;
        fit.cut = true;
        for (std::size_t i = 0; i < m_narrowFonts.size(); ++i) {
            if (fits(m_narrowFonts[i])) {
                fit = CellFit{static_cast<int>(i), false};
                break;
            }
        }
    }
    SelectObject(dc, old);
    ReleaseDC(lv, dc);
    CellFit& was = m_fits[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (was.font == fit.font && was.cut == fit.cut) return;
    was = fit;
    ListView_RedrawItems(lv, row, row);
    if (row == m_tipRow) SendMessageW(m_tips, TTM_UPDATE, 0, 0);
}

void FormWindow::FitCells() {
    for (int row = 0; row < static_cast<int>(m_fits.size()); ++row)
        for (int column = 0; column < 2; ++column) FitCell(row, column, CellText(row, column));
}

HFONT FormWindow::CellFont(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(m_fits.size()) || column < 0 || column > 1)
        return m_tahoma;
    const int font = m_fits[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].font;
    if (font < 0 || m_narrowFonts.empty()) return m_tahoma;
    return m_narrowFonts[std::min<std::size_t>(static_cast<std::size_t>(font),
                                               m_narrowFonts.size() - 1)];
}

std::wstring FormWindow::RowTip(int row) const {
    std::wstring tip;
    if (row < 0 || row >= static_cast<int>(m_fits.size())) return tip;
    for (int column = 0; column < 2; ++column) {
        if (!m_fits[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].cut) continue;
        if (!tip.empty()) tip += L"\r\n";
        tip += CellText(row, column);
    }
    return tip;
}

LRESULT FormWindow::ListNotification(NMHDR& header) {
    if (header.code != NM_CUSTOMDRAW) return 0;
    auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // Every cell names its font: one a cell before it chose stays selected.
            SelectObject(draw.nmcd.hdc,
                         CellFont(static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem));
            return CDRF_NEWFONT;
        default:
            return CDRF_DODEFAULT;
    }
}

LRESULT CALLBACK FormWindow::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<FormWindow*>(data);
    if (message == WM_MOUSEMOVE) {
        // A tip shown for one row goes when the pointer reaches another, so
        // that the next one asks for that row's text.
        LVHITTESTINFO hit{};
        hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.iItem != self->m_tipRow) {
            if (IsWindowVisible(self->m_tips)) SendMessageW(self->m_tips, TTM_POP, 0, 0);
            self->m_tipRow = hit.iItem;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(list, &FormWindow::ListProc, id);
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

void FormWindow::SetValueCaption(ControlId id, const std::wstring& caption) {
    HWND h = Control(id);
    // Both captions are set on every refresh; the same text needs no layout.
    wchar_t old[64];
    const int n = GetWindowTextW(h, old, 64);
    if (caption == std::wstring(old, static_cast<std::size_t>(n))) return;
    SetWindowTextW(h, caption.c_str());
    SizeValueLabel(id);
}

void FormWindow::SizeValueLabel(ControlId id) {
    HWND h = Control(id);
    wchar_t caption[64];
    GetWindowTextW(h, caption, 64);
    const SIZE size = CaptionSize(h, caption);
    const Twips& place = id == kIdLblRecv ? kLblRecv : kLblSent;
    const int room = Pixels(kFrame3.width - place.left - kValueLabelClearance);
    const int width = std::max(Pixels(place.width), std::min<int>(size.cx, room));
    RECT r;
    GetWindowRect(h, &r);
    if (width != r.right - r.left)
        SetWindowPos(h, nullptr, 0, 0, width, Pixels(place.height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::Centre() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    RECT r;
    GetWindowRect(m_hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT& area = info.rcWork;
    SetWindowPos(m_hwnd, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::DrawImage1(const DRAWITEMSTRUCT& item) const {
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    if (!m_artwork) {
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    m_artwork->DrawPicture(item.hDC, item.rcItem, m_picture, background);
}

LRESULT CALLBACK FormWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        self->m_hwnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return self->Message(hwnd, message, wParam, lParam);
}

LRESULT FormWindow::Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID == kIdImage1) {
                DrawImage1(item);
                return TRUE;
            }
            break;
        }
        case WM_NOTIFY: {
            auto& header = *reinterpret_cast<NMHDR*>(lParam);
            HWND lv = Control(kIdLvInterfaceInfo);
            if (header.hwndFrom == lv) return ListNotification(header);
            if (header.hwndFrom == m_tips && header.code == TTN_GETDISPINFOW) {
                auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
                LVHITTESTINFO hit{};
                GetCursorPos(&hit.pt);
                ScreenToClient(lv, &hit.pt);
                SendMessageW(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
                m_tipRow = hit.iItem;
                m_tipText = RowTip(hit.iItem);
                info.lpszText = m_tipText.data();
                info.szText[0] = L'\0';
                info.hinst = nullptr;
                return 0;
            }
            // A column the user widened or narrowed.
            if (header.hwndFrom == ListView_GetHeader(lv) &&
                (header.code == HDN_ITEMCHANGEDW || header.code == HDN_ITEMCHANGEDA))
                FitCells();
            break;
        }
        case WM_DPICHANGED: {
            Layout(HIWORD(wParam));
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case WM_NEXTDLGCTL: {
            // As a dialog takes it: Wine's dialog manager asks for a frame's
            // access key with it.
            HWND to = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
            if (to && IsChild(hwnd, to)) SetFocus(to);
            return 0;
        }
        case WM_ACTIVATE:
            // Like a dialog: the control that had the focus gets it back.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(hwnd, f)) m_focus = f;
            } else {
                SetFocus(m_focus && IsWindow(m_focus) ? m_focus : Control(kIdCmdHide));
                return 0;
            }
            break;
        default:
            break;
    }
    LRESULT result = 0;
    if (m_handler && m_handler(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qm::win
