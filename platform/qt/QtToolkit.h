#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Toolkit.h"

// The window toolkit over Qt 6 Widgets. This header names no Qt type, so the
// window and main stay free of Qt.
//
// Trace: with QUILLMERE_TRACE=1 in the environment every write to the window
// or the notification area prints one line to standard error, texts as UTF-8
// up to their first NUL:
//   column <width twips> <header>       row <n> <text>
//   cell <row> <text>                    caption lblRecv|lblSent <text>
//   picture <n>                          combo <entry index> <text>
//   index <n> | index <n> quiet          index <n> chosen
//   combo insert <index> <text>          combo remove <index>
//   combo text <index> <text>            title <text>
//   shown 1 | shown 0                    state 0 | state 1
//   refresh                              foreground <1|0>
//   popup | popup skipped                unload
//   tray add icon <n> tip <tip>          tray modify [icon <n>] [tip <tip>]
//   tray delete                          tray <add|modify|delete> refused
//   tray pending                         callback <code>
//   tray shown sni <bus name>            tray shown xembed
//   tray sni refused <reason>            tray host gone
//   tray tip sent <tip>                  tray menu <item id>
//   window back minimized                window mapped again
//   window scaled <share>                window moved inside <x> <y>
// "tray modify" names only the fields that changed what the icon shows;
// "tray tip sent" is a tip change that went out to a StatusNotifierItem host
// (at most one a second).
namespace qm::qt {

struct Desktop;
class FormWindow;
class ITray;

class QtToolkit final : public IToolkit {
  public:
    // Creates the application object when there is none yet. Without a
    // desktop the window has no tray.
    QtToolkit();
    explicit QtToolkit(const Desktop& desktop);
    QtToolkit(int& argc, char** argv);
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    // Builds the window (hidden), raises Form_Load, runs the event loop until
    // the window is unloaded. Returns the exit code.
    int Run(FormHandlers& form);

    // The window without the event loop, for tests: built hidden, handlers bound,
    // the timer running. Load() raises Form_Load and lets the timer tick.
    void Create(FormHandlers& form);
    void Load();
    FormWindow* Window() const;
    ITray& Tray() const;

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
    void Init(int* argc, char** argv, const Desktop& desktop);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace qm::qt
