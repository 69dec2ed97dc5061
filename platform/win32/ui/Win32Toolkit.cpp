/*
 * Carries out the form's calls on a real window, its controls, its menus and its tray icon, with
 * the shared state held in Impl. Create comes first: it binds the form's handlers and builds the
 * window, then the artwork, then the tray. Calls that need the window go through W(), which throws
 * before Create and after the window is destroyed. List rows count from 1 here and from 0 in
 * FormWindow, while combo entries count from 0 throughout. Events caused by a call are raised
 * through events, and Unload takes the icon away before it destroys the window.
 */
#include "Win32Toolkit.h"

#include <windows.h>

#include <commctrl.h>

#include <stdexcept>
#include <vector>

#include "EventBoundary.h"
#include "TextCodec.h"
#include "ToolkitImpl.h"
#include "Trace.h"
#include "User32.h"

namespace qm::win {

namespace {

[[noreturn]] void InvalidValue() {
    throw std::invalid_argument("invalid property value");
}

// The ids start at 1 because TrackPopupMenuEx with TPM_RETURNCMD gives 0 when nothing was chosen.
enum TrayMenuItem : UINT { kMenuRestore = 1, kMenuExit = 2 };

// Per-monitor awareness for a process without the manifest (the tests); the
// program's manifest asks for it already, and then this call changes nothing.
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto set = UserEntry<SetContext>("SetProcessDpiAwarenessContext");
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (set) set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
}

}  // namespace

void ErrorBoxOver(HWND owner, const std::string& text) {
    // One at a time: an error while a box is open stays on standard error.
    static bool open = false;
    // MessageBoxW runs a message loop of its own, so a handler called from it can fail and come
    // back here while the box is up.
    if (open) return;
    open = true;
    // MB_TASKMODAL disables the thread's windows only when the owner is null, so a hidden owner is
    // dropped here.
    if (owner && !IsWindowVisible(owner)) owner = nullptr;
    const std::u16string wide = ToU16(text);
    const std::u16string title = ToU16(kErrorBoxTitle);
    MessageBoxW(owner, reinterpret_cast<LPCWSTR>(wide.c_str()),
                reinterpret_cast<LPCWSTR>(title.c_str()),
                MB_OK | MB_ICONERROR | (owner ? MB_APPLMODAL : MB_TASKMODAL));
    open = false;
}

void ShowErrorBox(const std::string& text) {
    ErrorBoxOver(nullptr, text);
}

int ListViewRows::Count() const {
    // Without a list the count is 0, so a caller checking a row against it finds every row out of
    // range.
    return list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

void ListViewRows::SetSubItem(int row, const std::u16string& text) {
    if (!list || row < 1 || row > Count()) throw std::out_of_range("invalid index");
    if (TraceOn()) TraceLine("cell " + std::to_string(row) + " " + ToUtf8(UpToFirstNul(text)));
    // Row 1 here is row 0 in the window, and column 1 is the second column.
    window->SetCellText(row - 1, 1, Wide(UpToFirstNul(text)));
}

FormWindow& Win32Toolkit::Impl::W() const {
    // Both tests are needed: Unload destroys the window but leaves the FormWindow object in place.
    if (!window || window->Destroyed()) throw std::logic_error("the window is not loaded");
    return *window;
}

Win32Toolkit::Win32Toolkit() : m_impl(std::make_unique<Impl>(*this)) {
    BecomeDpiAware();
    // The control classes have to be registered before a window can create such controls.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    // Every process that registers this name gets the same number, so the shell's broadcast can be
    // recognised by it.
    m_impl->taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
}

Win32Toolkit::~Win32Toolkit() {
    if (m_impl->tray) m_impl->tray->Clear();
    // Reset by hand because the members would go in reverse order, artwork before window, while
    // the window still holds a pointer to the artwork. Its message callback also refers to the
    // Impl, which is whole at this point.
    m_impl->window.reset();
}

void Win32Toolkit::Create(FormHandlers& form) {
    Impl& d = *m_impl;
    // This holds after Unload too, since the object stays: a toolkit makes one window in its life.
    if (d.window) throw std::logic_error("the window exists already");
    // Bound before the window is made, so that the handlers are in place for its first messages.
    d.events.Bind(form);
    d.window = std::make_unique<FormWindow>(
        [&d](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return d.OnMessage(message, wParam, lParam, result);
        });
    // The order is fixed: the artwork needs the window's resolution, and the tray keeps a
    // reference to the artwork.
    d.artwork = std::make_unique<Artwork>(GetModuleHandleW(nullptr), d.window->Dpi());
    d.tray = std::make_unique<NotificationArea>(*d.artwork);
    // Run elevated, the window would never hear of a taskbar that Explorer,
    // not elevated, creates: the message is let through.
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    static const auto filter = UserEntry<Filter>("ChangeWindowMessageFilterEx");
    if (filter && d.taskbarCreated)
        filter(d.Hwnd(), d.taskbarCreated, 1 /* MSGFLT_ALLOW */, nullptr);
    d.window->SetArtwork(d.artwork.get());
    d.rows.list = d.Control(kIdLvInterfaceInfo);
    d.rows.window = d.window.get();
    // Running from creation; ticks reach the window once Form_Load has returned.
    SetTimer(d.Hwnd(), kTimer1Id, design::kTimerMs, nullptr);
}

bool Win32Toolkit::Load() {
    Impl& d = *m_impl;
    if (!d.events.Bound()) throw std::logic_error("the window is not created");
    return d.events.Load();
}

FormWindow* Win32Toolkit::Window() const {
    return m_impl->window.get();
}

NotificationArea& Win32Toolkit::Tray() const {
    if (!m_impl->tray) throw std::logic_error("the window is not created");
    return *m_impl->tray;
}

void Win32Toolkit::AddColumn(const std::u16string& header, float widthTwips) {
    m_impl->W().AddColumn(Wide(UpToFirstNul(header)), widthTwips);
    if (TraceOn())
        TraceLine("column " + std::to_string(static_cast<int>(widthTwips)) + " " +
                  ToUtf8(UpToFirstNul(header)));
}

// The count traced after the add is the new row's own number, counted from 1.
void Win32Toolkit::AddRow(const std::u16string& text) {
    m_impl->W().AddRow(Wide(UpToFirstNul(text)));
    if (TraceOn())
        TraceLine("row " + std::to_string(m_impl->rows.Count()) + " " + ToUtf8(UpToFirstNul(text)));
}

void Win32Toolkit::RemoveRow(int row) {
    FormWindow& w = m_impl->W();
    // Checked against the 1-based range; the window's row is one less.
    if (row < 1 || row > m_impl->rows.Count()) throw std::out_of_range("invalid index");
    if (TraceOn()) TraceLine("row remove " + std::to_string(row));
    w.RemoveRow(row - 1);
}

int Win32Toolkit::ListMenu(const std::vector<MenuItem>& items) {
    Impl& d = *m_impl;
    HWND h = d.Hwnd();
    if (TraceOn()) TraceLine("list menu");
    HMENU menu = CreatePopupMenu();
    if (!menu) throw std::runtime_error("cannot create the menu");
    // An item's id is its place counted from 1, which leaves 0 to mean that the menu was closed
    // without a choice. The third item has id 3 and is returned as 2; no choice is returned as -1.
    UINT id = 1;
    for (const MenuItem& item : items) {
        // AppendMenuW copies the text, so the string need only last for this pass.
        const std::wstring caption = Wide(UpToFirstNul(item.caption));
        AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), id++,
                    caption.c_str());
    }
    const POINT at = d.listMenuAt;
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
        menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
        at.y, h, nullptr));
    DestroyMenu(menu);
    if (chosen == 0 || chosen > items.size()) return -1;
    return static_cast<int>(chosen) - 1;
}

ListRows& Win32Toolkit::ListItems() {
    // Called only for its check, so that the rows are not handed out without a window.
    m_impl->W();
    return m_impl->rows;
}

// The trace shows the count before the add, which is the index of an entry put at the end.
void Win32Toolkit::ComboAddItem(const std::u16string& text) {
    HWND combo = m_impl->Control(kIdCombo1);
    if (TraceOn())
        TraceLine("combo " + std::to_string(ComboListCount()) + " " + ToUtf8(UpToFirstNul(text)));
    const std::wstring shown = Wide(UpToFirstNul(text));
    const LRESULT at =
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    if (at == CB_ERR || at == CB_ERRSPACE) throw std::runtime_error("cannot add an entry");
}

int Win32Toolkit::ComboListCount() const {
    return static_cast<int>(SendMessageW(m_impl->Control(kIdCombo1), CB_GETCOUNT, 0, 0));
}

// -1 means no selection. CB_SETCURSEL takes the same value to clear the selection, so the methods
// below can read it, adjust it and pass it back.
int Win32Toolkit::ComboListIndex() const {
    const LRESULT i = SendMessageW(m_impl->Control(kIdCombo1), CB_GETCURSEL, 0, 0);
    return i == CB_ERR ? -1 : static_cast<int>(i);
}

// Unlike the quiet form, this refuses -1, and it raises the click even if index is already the
// selected entry.
void Win32Toolkit::SetComboListIndex(int index) {
    HWND combo = m_impl->Control(kIdCombo1);
    if (index < 0 || index >= ComboListCount()) InvalidValue();
    if (TraceOn()) TraceLine("index " + std::to_string(index));
    // CB_SETCURSEL tells nobody; the click is raised here, before returning.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    m_impl->events.Raise("Combo1_Click", &FormHandlers::Combo1_Click);
}

// Selects without raising Combo1_Click; -1 clears the selection.
void Win32Toolkit::SetComboListIndexQuietly(int index) {
    HWND combo = m_impl->Control(kIdCombo1);
    if (index < -1 || index >= ComboListCount()) InvalidValue();
    if (TraceOn()) TraceLine("index " + std::to_string(index) + " quiet");
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Win32Toolkit::ComboInsertItem(int index, const std::u16string& text) {
    HWND combo = m_impl->Control(kIdCombo1);
    // An index equal to the count is allowed and puts the entry at the end.
    if (index < 0 || index > ComboListCount()) InvalidValue();
    if (TraceOn())
        TraceLine("combo insert " + std::to_string(index) + " " + ToUtf8(UpToFirstNul(text)));
    const int selected = ComboListIndex();
    const std::wstring shown = Wide(UpToFirstNul(text));
    const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(shown.c_str()));
    if (at == CB_ERR || at == CB_ERRSPACE) throw std::runtime_error("cannot add an entry");
    // The same entry stays selected although its index may have moved: with 2 selected, an insert
    // at 1 or 2 makes it 3, and an insert at 3 leaves it at 2. Without a selection there is
    // nothing to move.
    if (selected >= 0)
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected + (index <= selected)), 0);
}

void Win32Toolkit::ComboRemoveItem(int index) {
    HWND combo = m_impl->Control(kIdCombo1);
    if (index < 0 || index >= ComboListCount()) InvalidValue();
    if (TraceOn()) TraceLine("combo remove " + std::to_string(index));
    const int selected = ComboListIndex();
    SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // The selection follows its entry: with 3 selected, removing 1 gives 2, removing 5 leaves 3,
    // and removing 3 itself gives -1. With nothing selected, -1 stays -1 because no valid index is
    // below it. No click is raised in any case.
    const int now = selected == index ? -1 : selected - (index < selected);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(now), 0);
}

void Win32Toolkit::ComboSetItemText(int index, const std::u16string& text) {
    HWND combo = m_impl->Control(kIdCombo1);
    if (index < 0 || index >= ComboListCount()) InvalidValue();
    if (TraceOn())
        TraceLine("combo text " + std::to_string(index) + " " + ToUtf8(UpToFirstNul(text)));
    // A combo box has no text change of its own: the entry is replaced in place.
    const int selected = ComboListIndex();
    const std::wstring shown = Wide(UpToFirstNul(text));
    SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(shown.c_str()));
    if (at == CB_ERR || at == CB_ERRSPACE) throw std::runtime_error("cannot add an entry");
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

bool Win32Toolkit::ComboDroppedDown() const {
    return SendMessageW(m_impl->Control(kIdCombo1), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void Win32Toolkit::SetCaption(Label label, const std::u16string& caption) {
    FormWindow& w = m_impl->W();
    // Anything other than lblRecv is taken as lblSent, in the trace and for the control alike.
    const bool recv = label == Label::lblRecv;
    if (TraceOn())
        TraceLine(std::string("caption ") + (recv ? "lblRecv " : "lblSent ") +
                  ToUtf8(UpToFirstNul(caption)));
    w.SetValueCaption(recv ? kIdLblRecv : kIdLblSent, Wide(UpToFirstNul(caption)));
}

void Win32Toolkit::SetToolTip(Label label, const std::u16string& tip) {
    FormWindow& w = m_impl->W();
    const bool recv = label == Label::lblRecv;
    if (TraceOn()) {
        std::string line = ToUtf8(UpToFirstNul(tip));
        // A trace entry stays on one line: "a\nb" is written as "a | b". The replacement holds no
        // '\n', so the search from the start comes to an end.
        for (std::size_t at; (at = line.find('\n')) != std::string::npos;)
            line.replace(at, 1, " | ");
        TraceLine(std::string("tip ") + (recv ? "lblRecv " : "lblSent ") + line);
    }
    w.SetLabelTip(recv ? kIdLblRecv : kIdLblSent, Wide(UpToFirstNul(tip)));
}

void Win32Toolkit::SetFormCaption(const std::u16string& caption) {
    if (TraceOn()) TraceLine("title " + ToUtf8(UpToFirstNul(caption)));
    SetWindowTextW(m_impl->Hwnd(), Wide(UpToFirstNul(caption)).c_str());
}

void Win32Toolkit::SetImage1Picture(int n) {
    FormWindow& w = m_impl->W();
    // Pictures count from 1, so kCount itself is valid and 0 is not.
    if (n < 1 || n > Artwork::kCount) InvalidValue();
    if (TraceOn()) TraceLine("picture " + std::to_string(n));
    w.SetPicture(n);
}

std::uint32_t Win32Toolkit::ImageList1IconHandle(int n) const {
    // The test is on the artwork rather than on W(), so handles can still be had after the window
    // is destroyed.
    if (!m_impl->artwork) throw std::logic_error("the window is not created");
    return m_impl->artwork->IconHandle(n);
}

void Win32Toolkit::Show() {
    Impl& d = *m_impl;
    FormWindow& w = d.W();
    HWND h = w.Window();
    // Centred on the first showing only; later ones leave the window where it is.
    if (!d.shownOnce) {
        d.shownOnce = true;
        w.Centre();
    }
    if (TraceOn()) TraceLine("shown 1");
    // The state kept in events decides, since it may have changed while the window was hidden. A
    // wanted Minimized keeps an iconic window iconic without activating it and minimizes any
    // other; a wanted Normal restores an iconic window and simply shows any other.
    int command = SW_SHOW;
    if (d.events.State() == WindowState::Minimized)
        command = IsIconic(h) ? SW_SHOWMINNOACTIVE : SW_SHOWMINIMIZED;
    else if (IsIconic(h))
        command = SW_RESTORE;
    ShowWindow(h, command);
    if (d.activatePending) {
        // Cleared before the call, so that one request brings the window forward once.
        d.activatePending = false;
        ::SetForegroundWindow(h);
    }
}

void Win32Toolkit::Hide() {
    if (TraceOn()) TraceLine("shown 0");
    ShowWindow(m_impl->Hwnd(), SW_HIDE);
}

void Win32Toolkit::Refresh() {
    if (TraceOn()) TraceLine("refresh");
    // RDW_UPDATENOW paints the window and its children before this returns, without waiting for
    // the message loop.
    RedrawWindow(m_impl->Hwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

std::uint32_t Win32Toolkit::hWnd() const {
    return ToHandle32(m_impl->Hwnd());
}

WindowState Win32Toolkit::GetWindowState() const {
    // Only for its check; the state comes from events, which also holds the one chosen while the
    // window was hidden.
    m_impl->W();
    return m_impl->events.State();
}

void Win32Toolkit::SetWindowState(WindowState state) {
    Impl& d = *m_impl;
    HWND h = d.Hwnd();
    if (state != WindowState::Normal && state != WindowState::Minimized) InvalidValue();
    // Setting the present state again does nothing, so no resize event is raised either.
    if (d.events.State() == state) return;
    // The WM_SIZE the change sends raises nothing; the resize event follows
    // once the window has changed.
    d.events.ChangeState(state, [&] {
        // A hidden window takes its state when it is shown next.
        if (!IsWindowVisible(h)) return;
        if (state == WindowState::Minimized && !IsIconic(h))
            ShowWindow(h, SW_MINIMIZE);
        else if (state == WindowState::Normal && IsIconic(h))
            ShowWindow(h, SW_RESTORE);
    });
}

int Win32Toolkit::ScaleMode() const {
    return kScaleTwips;
}

double Win32Toolkit::TwipsPerPixelX() const {
    return m_impl->W().TwipsPerPixel();
}

void Win32Toolkit::PopupMenu() {
    Impl& d = *m_impl;
    HWND h = d.Hwnd();
    if (TraceOn()) TraceLine("popup");
    HMENU menu = CreatePopupMenu();
    if (!menu) throw std::runtime_error("cannot create the menu");
    AppendMenuW(menu, MF_STRING, kMenuRestore, L"&Restore");
    AppendMenuW(menu, MF_STRING, kMenuExit, L"&Exit");
    POINT at{};
    GetCursorPos(&at);
    // TPM_RETURNCMD returns the choice and TPM_NONOTIFY keeps the menu from also notifying the
    // window, so a choice is acted on once, below.
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
        menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
        at.y, h, nullptr));
    DestroyMenu(menu);
    // So that the menu closes when the user clicks elsewhere next time.
    PostMessageW(h, WM_NULL, 0, 0);
    // The handler comes last, when the menu is gone and h is no longer used, because it may
    // destroy the window.
    if (chosen == kMenuRestore)
        d.events.Raise("mPopRestore_Click", &FormHandlers::mPopRestore_Click);
    else if (chosen == kMenuExit)
        d.events.Raise("mPopExit_Click", &FormHandlers::mPopExit_Click);
}

void Win32Toolkit::Unload() {
    Impl& d = *m_impl;
    // The tests run in this order: a window that is missing or already destroyed raises no unload
    // event, and any outcome other than Gone leaves window and icon as they are.
    if (!d.window || d.window->Destroyed() || d.events.Unload() != FormEvents::UnloadOutcome::Gone)
        return;
    // Done while the window the icon belongs to still exists.
    d.tray->Clear();
    // With the window go its controls and its timer; the loop then ends.
    d.window->Destroy();
}

int Win32Toolkit::Shell_NotifyIconA(std::uint32_t dwMessage, const std::uint8_t* record) {
    if (!m_impl->tray) throw std::logic_error("the window is not created");
    const int done = m_impl->tray->Notify(dwMessage, record);
    // Any request can change whether an add is still pending, so the retry timer is brought into
    // line after each one.
    m_impl->FollowTray();
    return done;
}

int Win32Toolkit::SetForegroundWindow(std::uint32_t handle) {
    Impl& d = *m_impl;
    HWND h = FromHandle32<HWND>(handle);
    const BOOL done = ::SetForegroundWindow(h);
    if (TraceOn()) TraceLine(done ? "foreground 1" : "foreground 0");
    // Only this toolkit's own window, while hidden, is remembered for Show; for any other handle
    // the call is just passed on. The first two tests keep Hwnd() from throwing when there is no
    // window.
    if (d.window && !d.window->Destroyed() && h == d.Hwnd() && !IsWindowVisible(h))
        d.activatePending = true;
    return done ? 1 : 0;
}

bool Win32Toolkit::HasNotificationArea() const {
    // Hidden, the window needs its icon to come back: a taskbar whose tray
    // refused the icon (not ready yet at logon) is no place to hide in.
    return m_impl->tray && m_impl->tray->Present();
}

std::int64_t Win32Toolkit::Milliseconds() const {
    // Counts from the system's start, so it does not jump when the clock is set; use it for
    // differences, not as a time of day.
    return static_cast<std::int64_t>(GetTickCount64());
}

char16_t Win32Toolkit::DecimalSeparator() const {
    wchar_t separator[8] = {};
    // The returned length includes the closing nul: "," gives 2, an empty separator 1 and a
    // failure 0, and the last two fall back to a point. Of a longer separator only the first unit
    // is used.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) < 2) return u'.';
    return static_cast<char16_t>(separator[0]);
}

}  // namespace qm::win
