#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Toolkit.h"

// The window toolkit over Win32 and the common controls. This header names
// no Windows type, so the window and main stay free of them.
//
// Trace: with QUILLMERE_TRACE=1 in the environment every write to the window
// or the notification area prints one line to standard error, as the Qt
// toolkit's does, texts as UTF-8 up to their first NUL:
//   column <width twips> <header>       row <n> <text>
//   cell <row> <text>                    caption lblRecv|lblSent <text>
//   picture <n>                          combo <entry index> <text>
//   index <n> | index <n> quiet | index <n> chosen
//   combo insert <n> <text>              combo remove <n>
//   combo text <n> <text>                title <text>
//   shown 1 | shown 0                    state 0 | state 1
//   refresh                              foreground <1|0>
//   popup                                unload
//   tray add icon <n> tip <tip>          tray modify [icon <n>] [tip <tip>]
//   tray delete                          tray <add|modify|delete> refused
//   tray add again                       callback <code>
//   window back minimized
//   row remove <n>                       list menu
//   tip lblRecv|lblSent <lines joined by " | ">
// "tray modify" names only the fields that changed what the icon shows;
// "tray add again" is the icon put in when the taskbar was created or when a
// refused add was tried again; "window back minimized" is a hidden window put
// on the taskbar because the icon could not be put back.
namespace qm::win {

class FormWindow;
class NotificationArea;

// The program's error message box (UTF-8 text), modal to the window when one
// is shown.
void ShowErrorBox(const std::string& text);
inline constexpr char kErrorBoxTitle[] = "Quillmere";

class Win32Toolkit final : public IToolkit {
  public:
    Win32Toolkit();
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    // Builds the window (hidden), raises Form_Load, runs the message loop until
    // the window is unloaded. Returns the exit code: 0, or 1 once an error
    // escaped a handler. Each such error shows in a message box; one from
    // Form_Load ends the program at once, through the window's unload.
    int Run(FormHandlers& form);

    // The window without the message loop, for tests: built hidden, handlers
    // bound, the timer running. Load() raises Form_Load and lets the timer
    // tick; it says whether Form_Load ran to its end.
    void Create(FormHandlers& form);
    bool Load();
    FormWindow* Window() const;
    NotificationArea& Tray() const;

    void AddColumn(const std::u16string& header, float widthTwips) override;
    void AddRow(const std::u16string& text) override;
    ListRows& ListItems() override;
    void RemoveRow(int row) override;
    int ListMenu(const std::vector<MenuItem>& items) override;

    void ComboAddItem(const std::u16string& text) override;
    int ComboListCount() const override;
    int ComboListIndex() const override;
    void SetComboListIndex(int index) override;
    void SetComboListIndexQuietly(int index) override;
    void ComboInsertItem(int index, const std::u16string& text) override;
    void ComboRemoveItem(int index) override;
    void ComboSetItemText(int index, const std::u16string& text) override;
    bool ComboDroppedDown() const override;

    void SetCaption(Label label, const std::u16string& caption) override;
    void SetToolTip(Label label, const std::u16string& tip) override;
    void SetImage1Picture(int n) override;
    std::uint32_t ImageList1IconHandle(int n) const override;

    void SetFormCaption(const std::u16string& caption) override;
    void Show() override;
    void Hide() override;
    void Refresh() override;
    std::uint32_t hWnd() const override;
    WindowState GetWindowState() const override;
    void SetWindowState(WindowState state) override;
    int ScaleMode() const override;
    double TwipsPerPixelX() const override;
    void PopupMenu() override;
    void Unload() override;

    int Shell_NotifyIconA(std::uint32_t dwMessage, const std::uint8_t* record) override;
    int SetForegroundWindow(std::uint32_t hWnd) override;
    bool HasNotificationArea() const override;
    std::int64_t Milliseconds() const override;
    char16_t DecimalSeparator() const override;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace qm::win
