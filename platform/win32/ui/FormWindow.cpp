/*
 * Creates the main window and its child controls, lays them out for the screen's resolution and
 * answers the messages that concern drawing, fitting and focus. Construction runs in a fixed
 * order: class, window, message procedure, controls, then Layout, which is run again whenever the
 * resolution changes. Sizes are kept in twips and turned into pixels through m_dpi, so a new
 * layout starts from the design and not from rounded pixels. Changes to the list go to the control
 * first and then to m_cells, which has to hold the same rows and columns. Messages arrive at Proc,
 * go on to Message, then to the owner's handler, and last to DefWindowProcW.
 */
#include "FormWindow.h"

#include <commctrl.h>

#include <stdexcept>

#include "Artwork.h"
#include "DropDown.h"
#include "Module.h"

namespace qm::win {

using namespace design;

namespace {

// No WS_CLIPCHILDREN: the window paints the inside of its frames, which
// group boxes leave to their parent.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Creation and SizeClientArea both take the styles from these constants, so the border allowed for
// is the border the window has.
constexpr DWORD kExStyle = 0;

// Stands in for a frame when a control is placed directly on the window: its offset is zero.
constexpr Twips kWindowOrigin{0, 0, 0, 0};

// The static's initializer runs on the first call only. If it throws, the static stays
// uninitialized and the next call tries to register again.
void RegisterClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        // Windows of this class start with the default procedure; the constructor puts Proc in
        // once the object's pointer is stored, so messages sent during creation never reach a
        // FormWindow.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // A system colour given in place of a brush has to be its index plus one: COLOR_BTNFACE is
        // 15, so 16 is passed.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassExW(&wc)) throw std::runtime_error("cannot register the window class");
        return true;
    }();
    (void)registered;
}

// Made with no position or size; PlaceControls gives both. A child window takes its id in the menu
// parameter, and Control finds it again by that id.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
           DWORD exStyle = 0) {
    HWND h = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0,
                             0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             Instance(), nullptr);
    if (!h) throw std::runtime_error("cannot create a control");
    return h;
}

}  // namespace

FormWindow::FormWindow(Handler handler) : m_handler(std::move(handler)) {
    RegisterClassOnce();
    m_hwnd = CreateWindowExW(kExStyle, kWindowClass, L"Network Interfaces Information", kStyle,
                             CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, Instance(),
                             nullptr);
    if (!m_hwnd) throw std::runtime_error("cannot create the window");
    // The pointer goes in before the procedure, because Proc hands everything to DefWindowProcW
    // while it reads null here.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // From here on messages reach m_handler, even before the constructor returns: creating and
    // sizing below already send some. The handler must cope with an owner that does not hold this
    // object yet.
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::Proc));
    CreateControls();
    Layout(DpiOf(m_hwnd));
}

FormWindow::~FormWindow() {
    Destroy();
}

// May be called repeatedly: DestroyWindow sends WM_NCDESTROY, where Proc clears m_hwnd, and the
// next call returns at once. The destructor relies on this when the window was destroyed from
// outside.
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
    // The two helpers are tied together by row number: m_cells reports a changed row to the tip,
    // and the tip asks m_cells for the row's text.
    m_cells.Attach(lv, [this](int row) { m_rowTip.RowChanged(row); });
    m_rowTip.Create(m_hwnd, lv, [this](int row) { return m_cells.Tip(row); });
    Child(m_hwnd, WC_BUTTONW, L"Traffic Summary", BS_GROUPBOX, kIdFrame3, frame);
    const DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    Child(m_hwnd, WC_STATICW, L"Bytes received:", label, kIdLabel1);
    Child(m_hwnd, WC_STATICW, L"Bytes sent:", label, kIdLabel2);
    Child(m_hwnd, WC_STATICW, L"000 000 000", label, kIdLblRecv);
    Child(m_hwnd, WC_STATICW, L"000 000 000", label, kIdLblSent);
    m_labelTips.Attach(m_hwnd, {Control(kIdLblRecv), Control(kIdLblSent)});
    Child(m_hwnd, WC_BUTTONW, L"E&xit", WS_TABSTOP | BS_PUSHBUTTON, kIdCmdExit);
    m_image1.Attach(Child(m_hwnd, WC_STATICW, L"", SS_OWNERDRAW, kIdImage1));
    SendMessageW(Control(kIdCombo1), CB_SETMINVISIBLE, kComboVisibleItems, 0);
}

// The order matters. m_dpi comes first because TwipsPerPixel and Pixels read it; fonts are made
// before they are handed out, and handed out before labels are sized to their captions. Cells are
// fitted only after the column widths and padding are known.
void FormWindow::Layout(UINT dpi) {
    // A dpi of 0 counts as 96, which also keeps TwipsPerPixel from dividing by zero. With 1440
    // twips to the inch, 96 gives 15 twips a pixel and 144 gives 10.
    m_dpi = dpi ? dpi : 96;
    m_fonts.Make(m_dpi, TwipsPerPixel());
    SetFonts();
    PlaceControls();
    for (std::size_t i = 0; i < m_columnTwips.size(); ++i)
        ListView_SetColumnWidth(Control(kIdLvInterfaceInfo), static_cast<int>(i),
                                Pixels(m_columnTwips[i]));
    m_rowTip.SetFont(m_fonts.Tahoma());
    m_labelTips.SetFont(m_fonts.Tahoma());
    m_cells.MeasurePadding(m_hwnd);
    m_cells.FitAll();
    SizeClientArea(m_hwnd, Pixels(kClientWidth), Pixels(kClientHeight), kStyle, kExStyle, m_dpi);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void FormWindow::SetFonts() {
    const auto font = [this](ControlId id, HFONT f) {
        // FALSE asks for no redraw per control; Layout invalidates the whole window at its end.
        SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    };
    font(kIdCmdHide, m_fonts.Tahoma());
    font(kIdCmdExit, m_fonts.Default());
    for (ControlId id : {kIdFrame1, kIdFrame2, kIdFrame3}) font(id, m_fonts.Frame());
    for (ControlId id :
         {kIdCombo1, kIdLvInterfaceInfo, kIdLabel1, kIdLabel2, kIdLblRecv, kIdLblSent})
        font(id, m_fonts.Tahoma());
}

void FormWindow::PlaceControls() {
    const double tpp = TwipsPerPixel();
    const auto place = [this, tpp](ControlId id, const Twips& frame, const Twips& at) {
        PlaceControl(Control(id), frame, at, tpp);
    };
    place(kIdCmdHide, kWindowOrigin, kCmdHide);
    place(kIdCmdExit, kWindowOrigin, kCmdExit);
    place(kIdFrame1, kWindowOrigin, kFrame1);
    place(kIdFrame2, kWindowOrigin, kFrame2);
    place(kIdFrame3, kWindowOrigin, kFrame3);
    // The design's height is the closed field's; the open list hangs below it.
    Twips combo = kCombo1;
    // A combo box's window height takes in its open list, so the design's height is multiplied by
    // 12 here, and SizeComboField then sets the closed field's height by itself.
    combo.height *= kComboVisibleItems;
    place(kIdCombo1, kFrame1, combo);
    SizeComboField(Control(kIdCombo1), Pixels(kCombo1.height));
    place(kIdLvInterfaceInfo, kFrame2, kLvInterfaceInfo);
    place(kIdImage1, kFrame3, kImage1);
    place(kIdLabel1, kFrame3, kLabel1);
    place(kIdLabel2, kFrame3, kLabel2);
    place(kIdLblRecv, kFrame3, kLblRecv);
    place(kIdLblSent, kFrame3, kLblSent);
    // Label1 and Label2 size themselves to their captions.
    SizeToCaption(Control(kIdLabel1));
    SizeToCaption(Control(kIdLabel2));
    SizeValueLabel(Control(kIdLblRecv), kFrame3, kLblRecv, tpp);
    SizeValueLabel(Control(kIdLblSent), kFrame3, kLblSent, tpp);
}

// With null the window keeps the icons it has, and only the picture box is told.
void FormWindow::SetArtwork(const Artwork* artwork) {
    if (artwork) {
        SendMessageW(m_hwnd, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(artwork->WindowIcon(false)));
        SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(artwork->WindowIcon(true)));
    }
    m_image1.SetArtwork(artwork);
}

void FormWindow::SetPicture(int n) {
    m_image1.SetPicture(n);
}

void FormWindow::AddColumn(const std::wstring& header, double widthTwips) {
    HWND lv = Control(kIdLvInterfaceInfo);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = Pixels(widthTwips);
    column.pszText = const_cast<wchar_t*>(header.c_str());
    // The new column goes behind the existing ones: with two columns present its index is 2.
    const int at = static_cast<int>(m_columnTwips.size());
    if (SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at),
                     reinterpret_cast<LPARAM>(&column)) < 0)
        throw std::runtime_error("cannot add a column");
    // Recorded only once the list has taken the column, so index i here is column i of the list
    // when Layout sets the widths again.
    m_columnTwips.push_back(widthTwips);
    m_cells.AddColumn();
    m_cells.FitAll();
}

void FormWindow::AddRow(const std::wstring& label) {
    HWND lv = Control(kIdLvInterfaceInfo);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // The current item count as index appends the row.
    item.iItem = static_cast<int>(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(label.c_str());
    const LRESULT at = SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (at < 0) throw std::runtime_error("cannot add a row");
    // m_cells needs the row before a cell of it can be fitted.
    m_cells.InsertRow(static_cast<int>(at));
    m_cells.Fit(static_cast<int>(at), 0, label);
    // The design's rows all fit; a row the user asked for beyond them is
    // shown rather than left below the list's edge.
    SendMessageW(lv, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
}

void FormWindow::RemoveRow(int row) {
    HWND lv = Control(kIdLvInterfaceInfo);
    // Checked against m_cells, whose row count follows the list's. The list deletes first, so a
    // refusal throws with the cells and the tip still unchanged.
    if (row < 0 || row >= m_cells.Rows()) throw std::out_of_range("invalid index");
    if (!SendMessageW(lv, LVM_DELETEITEM, static_cast<WPARAM>(row), 0))
        throw std::runtime_error("cannot remove a row");
    m_cells.RemoveRow(row);
    m_rowTip.RowRemoved(row);
}

void FormWindow::SetCellText(int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(Control(kIdLvInterfaceInfo), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    m_cells.Fit(row, column, text);
}

HFONT FormWindow::CellFont(int row, int column) const {
    return m_cells.Font(row, column);
}

std::wstring FormWindow::RowTip(int row) const {
    return m_cells.Tip(row);
}

// Starts from a point 150 twips in (10 pixels at 96 dpi) at the top, and moves down only if a
// focused row's lower edge is inside the client area. With no focused row, or one scrolled out of
// view, y stays 0.
POINT FormWindow::ListMenuPoint() const {
    HWND lv = Control(kIdLvInterfaceInfo);
    POINT at{Pixels(150), 0};
    const int focused =
        static_cast<int>(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    RECT row{};
    // LVM_GETITEMRECT reads from left which rectangle is wanted, then overwrites the whole
    // structure with it.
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

void FormWindow::SetValueCaption(ControlId id, const std::wstring& caption) {
    HWND h = Control(id);
    // Both captions are set on every refresh; the same text needs no layout.
    wchar_t old[64];
    const int n = GetWindowTextW(h, old, 64);
    // The buffer holds 63 characters and the NUL. A longer caption never compares equal, so it is
    // set and measured every time.
    if (caption == std::wstring(old, static_cast<std::size_t>(n))) return;
    SetWindowTextW(h, caption.c_str());
    // An id other than kIdLblRecv is sized by lblSent's place.
    SizeValueLabel(h, kFrame3, id == kIdLblRecv ? kLblRecv : kLblSent, TwipsPerPixel());
}

void FormWindow::SetLabelTip(ControlId label, const std::wstring& tip) {
    m_labelTips.Set(Control(label), tip);
}

void FormWindow::FitDroppedList() {
    win::FitDroppedList(Control(kIdCombo1), m_dpi);
}

void FormWindow::KeepDroppedListOnScreen() {
    win::KeepDroppedListOnScreen(Control(kIdCombo1));
}

void FormWindow::Centre() {
    CentreOnWorkArea(m_hwnd);
}

LRESULT CALLBACK FormWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The last message a window gets. Both links are cut before it is passed on, so Destroyed() is
    // already true when the handler sees it; Message works with the hwnd parameter because m_hwnd
    // is null by then.
    if (message == WM_NCDESTROY) {
        self->m_hwnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return self->Message(hwnd, message, wParam, lParam);
}

// A case that returns keeps the message from the handler; one that breaks lets the handler see it
// after the window has done its own part.
LRESULT FormWindow::Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
            // A system brush belongs to the system and must not be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_DRAWITEM:
            if (m_image1.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_NOTIFY: {
            auto& header = *reinterpret_cast<NMHDR*>(lParam);
            HWND lv = Control(kIdLvInterfaceInfo);
            // The list's notifications end here; the handler does not get them.
            if (header.hwndFrom == lv)
                return header.code == NM_CUSTOMDRAW
                           ? m_cells.CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header))
                           : 0;
            if (m_rowTip.Notify(header)) return 0;
            // A column the user widened or narrowed.
            if (header.hwndFrom == ListView_GetHeader(lv) &&
                (header.code == HDN_ITEMCHANGEDW || header.code == HDN_ITEMCHANGEDA))
                m_cells.FitAll();
            break;
        }
        case WM_DPICHANGED: {
            // Laid out before the handler runs, which can then count on the new Dpi().
            Layout(HIWORD(wParam));
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            // Only the suggested position is taken, since Layout has already sized the window from
            // the design.
            SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case WM_NEXTDLGCTL:
        case WM_ACTIVATE:
            if (m_focus.Message(hwnd, Control(kIdCmdHide), message, wParam, lParam, result))
                return result;
            break;
        default:
            break;
    }
    // An empty handler counts as one that handled nothing, and the message gets its default
    // treatment.
    if (m_handler && m_handler(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qm::win
