#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The window toolkit, the notification area and the window manager, as the
// window sees them. platform/qt implements it over Qt Widgets, platform/fake
// records every call for tests. No toolkit type crosses this line.
namespace qm {

enum class Label { lblRecv, lblSent };

enum class WindowState : int { Normal = 0, Minimized = 1 };

inline constexpr int kScaleTwips = 1;
inline constexpr int kScalePixels = 3;

// The window's event handlers, raised by the toolkit one at a time on the GUI thread.
class FormHandlers {
  public:
    virtual ~FormHandlers() = default;
    virtual void Form_Load() = 0;
    virtual void Form_MouseMove(int Button, int Shift, float X, float Y) = 0;
    virtual void Form_Resize() = 0;
    virtual void Form_Unload(int& Cancel) = 0;
    virtual void Timer1_Timer() = 0;
    virtual void Combo1_Click() = 0;
    virtual void cmdExit_Click() = 0;
    virtual void cmdHide_Click() = 0;
    virtual void mPopRestore_Click() = 0;
    virtual void mPopExit_Click() = 0;
    // The user asked for the list's context menu: right click, the menu key or Shift+F10.
    virtual void lvInterfaceInfo_ContextMenu() {}
};

// A checkable item of the list's context menu; the caption's ampersand marks its access key.
struct MenuItem {
    std::u16string caption;
    bool checked = false;
};

// The list view's rows, fetched once per refresh.
class ListRows {
  public:
    virtual ~ListRows() = default;
    virtual int Count() const = 0;
    // The second cell of 1-based row; shows text up to its first NUL.
    virtual void SetSubItem(int row, const std::u16string& text) = 0;
};

class IToolkit {
  public:
    virtual ~IToolkit() = default;

    // lvInterfaceInfo
    virtual void AddColumn(const std::u16string& header, float widthTwips) = 0;
    virtual void AddRow(const std::u16string& text) = 0;
    virtual ListRows& ListItems() = 0;
    // Removes 1-based row; the rows behind it move up one place.
    virtual void RemoveRow(int row) = 0;
    // The list's context menu where the user asked for it, modal; the 0-based
    // index of the item chosen, or -1 when the user chose none.
    virtual int ListMenu(const std::vector<MenuItem>& items) = 0;

    // Combo1: a pure drop-down list, entries shown up to their first NUL, never sorted.
    virtual void ComboAddItem(const std::u16string& text) = 0;
    virtual int ComboListCount() const = 0;
    // -1 when nothing is selected.
    virtual int ComboListIndex() const = 0;
    // Raises Combo1_Click before it returns. An index without an entry throws
    // std::invalid_argument("invalid property value").
    virtual void SetComboListIndex(int index) = 0;
    // Selects without raising the click (the window restores its choice after a rebuild).
    virtual void SetComboListIndexQuietly(int index) = 0;
    // The entries below change one at a time and raise nothing. An index out of
    // range throws std::invalid_argument("invalid property value").
    // Inserts before index (index == count appends). The selected entry stays
    // selected, at its new index; an empty list stays without a selection.
    virtual void ComboInsertItem(int index, const std::u16string& text) = 0;
    // Removing the selected entry leaves nothing selected (-1); removing
    // another keeps the selected entry selected, at its new index.
    virtual void ComboRemoveItem(int index) = 0;
    // Replaces the entry's text; the selection stays as it is.
    virtual void ComboSetItemText(int index, const std::u16string& text) = 0;
    // Whether the user has the list open now, choosing.
    virtual bool ComboDroppedDown() const = 0;

    virtual void SetCaption(Label label, const std::u16string& caption) = 0;
    // The tooltip the label shows while the pointer rests on it; lines end
    // with '\n'; the empty text shows none.
    virtual void SetToolTip(Label label, const std::u16string& tip) = 0;
    // Image1 shows picture n (1-based) of ImageList2.
    virtual void SetImage1Picture(int n) = 0;
    // Icon handle of picture n (1-based) of ImageList1, valid for the window's life.
    virtual std::uint32_t ImageList1IconHandle(int n) const = 0;

    // frmInterfaces
    // The window's title; the design's until the window sets another.
    virtual void SetFormCaption(const std::u16string& caption) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Refresh() = 0;
    virtual std::uint32_t hWnd() const = 0;
    virtual WindowState GetWindowState() const = 0;
    // Raises Form_Resize when the state changes.
    virtual void SetWindowState(WindowState state) = 0;
    virtual int ScaleMode() const = 0;
    virtual double TwipsPerPixelX() const = 0;
    // mPopupSys at the pointer, modal; the chosen item's click runs inside this call.
    virtual void PopupMenu() = 0;
    // Raises Form_Unload; the window goes and the event loop ends.
    virtual void Unload() = 0;

    // Shell and window manager. record is the 88-byte notification record.
    virtual int Shell_NotifyIconA(std::uint32_t dwMessage, const std::uint8_t* record) = 0;
    virtual int SetForegroundWindow(std::uint32_t hWnd) = 0;
    // Whether the desktop offers a notification area now.
    virtual bool HasNotificationArea() const = 0;

    // A steady clock in milliseconds, for rates; never goes back.
    virtual std::int64_t Milliseconds() const = 0;
    // The user's locale's decimal separator.
    virtual char16_t DecimalSeparator() const = 0;
};

}  // namespace qm
