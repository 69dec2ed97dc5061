#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "EventBoundary.h"
#include "NotifyIconData.h"
#include "Toolkit.h"

// A toolkit that needs no display: it keeps every cell, caption, picture,
// shell request and window state, and raises the window's events through the
// rules the real toolkits keep (FormEvents).
namespace qm::fake {

enum class MenuChoice { None, Restore, Exit };

struct Cell {
    std::u16string given;  // the text as the window passed it
    std::u16string shown;  // up to its first NUL
    int writes = 0;
};

struct Column {
    std::u16string header;
    float widthTwips = 0;
};

struct ShellRequest {
    int number = 0;  // 1 for the first request
    std::uint32_t dwMessage = 0;
    std::array<std::uint8_t, shell::kRecordSize> raw{};
    NotifyIconData record;
};

class FakeToolkit final : public IToolkit {
  public:
    static constexpr std::uint32_t kHandle = 0x00A0'0010;
    static constexpr std::uint32_t kFirstIconHandle = 0x00C0'0001;
    static constexpr int kPictures = 4;

    FakeToolkit();
    FakeToolkit(const FakeToolkit&) = delete;
    FakeToolkit& operator=(const FakeToolkit&) = delete;

    // Settings, before or between events.
    double twipsPerPixel = 15.0;
    int scaleMode = kScaleTwips;
    bool notificationArea = true;
    // What the next pop-up menu chooses; used once, then None again.
    MenuChoice nextMenuChoice = MenuChoice::None;
    // The item the next list menu chooses (0-based; -1 none); used once.
    int nextListMenuChoice = -1;
    // The steady clock the window reads, and the locale's separator.
    std::int64_t milliseconds = 0;
    char16_t decimalSeparator = u'.';

    // The user and the system, as the window sees them.
    void Load(FormHandlers& form);
    void Tick();
    void UserChoosesEntry(int index);
    // The user opens the list and, later, picks entry index from it: the list
    // closes, then the click is raised, as the real toolkits do.
    void UserOpensList();
    void UserPicksFromOpenList(int index);
    // The user closes the open list without picking.
    void UserClosesList();
    // The shell's callback for a mouse message over the icon, addressed with
    // the last record sent.
    void TrayCallback(std::uint32_t code);
    void UserMinimizes();
    void CloseBox();
    void ClickHide();
    void ClickExit();
    // The user asks for the list's context menu (right click, menu key, Shift+F10).
    void UserOpensListMenu();

    // What was done.
    std::vector<Column> columns;
    std::vector<std::u16string> rowTexts;
    std::vector<Cell> cells;  // second cell of row n at n - 1
    std::vector<std::u16string> comboEntries;
    int comboIndex = -1;
    bool comboDroppedDown = false;
    // Changes to the entries made while the list was open.
    int comboChangesWhileOpen = 0;
    std::u16string recvCaption = u"000 000 000";
    std::u16string sentCaption = u"000 000 000";
    int captionWrites = 0;
    std::u16string formCaption = u"Network Interfaces Information";
    int image1Picture = 2;
    std::vector<ShellRequest> shellRequests;
    std::vector<std::uint32_t> foregroundCalls;
    WindowState windowState = WindowState::Normal;
    bool visible = false;
    bool unloaded = false;
    int showCount = 0, hideCount = 0, refreshCount = 0;
    int cellWrites = 0;
    int listItemsFetches = 0;
    int popupCount = 0;
    int unloadEvents = 0;
    // The items of every list menu shown, in order.
    std::vector<std::vector<MenuItem>> listMenus;
    std::u16string recvTip, sentTip;
    // One line per call, in order: "column", "row", "cell <n>", "combo add",
    // "combo insert <n>", "combo remove <n>", "combo text <n>",
    // "index <n>", "index <n> quiet", "caption", "title", "picture <n>",
    // "show", "hide", "refresh", "state <n>", "foreground", "popup",
    // "shell <dwMessage>", "unload", "row remove <n>", "list menu",
    // "tip lblRecv", "tip lblSent".
    std::vector<std::string> log;

    // The tray as the shell keeps it: the icon number shown (0 without an
    // icon) and its tip.
    int TrayIcon() const { return m_trayPresent ? m_trayIcon : 0; }
    const std::string& TrayTip() const { return m_trayTip; }
    bool TrayPresent() const { return m_trayPresent; }
    // Which picture a handle of ImageList1 stands for; 0 for none.
    static int IconNumber(std::uint32_t handle);
    // The cells' shown texts, row n at n - 1.
    std::vector<std::u16string> ShownCells() const;

    // IToolkit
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

  private:
    class Rows final : public ListRows {
      public:
        explicit Rows(FakeToolkit& owner) : m_owner(owner) {}
        int Count() const override;
        void SetSubItem(int row, const std::u16string& text) override;

      private:
        FakeToolkit& m_owner;
    };

    void ComboChanged(std::string line);

    // The record above follows the window's changes as the rules make them.
    FormEvents m_events{{
        [this](WindowState now) {
            windowState = now;
            log.push_back("state " + std::to_string(static_cast<int>(now)));
        },
        [this] {
            unloaded = true;
            visible = false;
            log.push_back("unload");
        },
    }};
    Rows m_rows{*this};
    bool m_trayPresent = false;
    std::uint32_t m_trayWnd = 0, m_trayId = 0;
    int m_trayIcon = 0;
    std::string m_trayTip;
};

}  // namespace qm::fake
