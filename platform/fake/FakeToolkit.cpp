/*
 * Plays the window's toolkit in memory: calls from the window change public fields and mostly add
 * a line to log, while the user's actions reach the window's handlers through m_events. Load binds
 * the form that receives them. A handler may call back into this object while its event runs, so
 * selections and one-time menu choices are settled before the event is raised. Shell requests are
 * recorded first and then applied to a model of a single tray icon.
 */
#include "FakeToolkit.h"

#include <cstring>
#include <stdexcept>

#include "EventBoundary.h"
#include "TextCodec.h"

namespace qm::fake {

namespace {

[[noreturn]] void InvalidValue() {
    throw std::invalid_argument("invalid property value");
}

}  // namespace

FakeToolkit::FakeToolkit() = default;

void FakeToolkit::Load(FormHandlers& form) {
    // A second load throws before the binding is touched, so the first form stays bound.
    if (m_events.Bound()) throw std::logic_error("the window is loaded already");
    m_events.Bind(form);
    m_events.Load();
}

void FakeToolkit::Tick() {
    m_events.Tick();
}

// Choosing the entry already selected raises the click too. The choice itself adds no log line;
// what the handler then calls does.
void FakeToolkit::UserChoosesEntry(int index) {
    if (index < 0 || index >= static_cast<int>(comboEntries.size())) InvalidValue();
    comboIndex = index;
    m_events.Raise("Combo1_Click", &FormHandlers::Combo1_Click);
}

void FakeToolkit::UserOpensList() {
    comboDroppedDown = true;
}

void FakeToolkit::UserPicksFromOpenList(int index) {
    if (!comboDroppedDown) throw std::logic_error("the list is not open");
    if (index < 0 || index >= static_cast<int>(comboEntries.size())) InvalidValue();
    // Closed before the click, so entries the handler changes are not counted in
    // comboChangesWhileOpen.
    comboDroppedDown = false;
    comboIndex = index;
    m_events.Raise("Combo1_Click", &FormHandlers::Combo1_Click);
}

void FakeToolkit::UserClosesList() {
    comboDroppedDown = false;
}

// Uses the last request whatever its kind or result, even a delete or a refused add; before any
// request, message and id are both 0.
void FakeToolkit::TrayCallback(std::uint32_t code) {
    std::uint32_t message = 0, id = 0;
    if (!shellRequests.empty()) {
        message = shellRequests.back().record.uCallbackMessage;
        id = shellRequests.back().record.uID;
    }
    m_events.ShellCallback(TwipsPerPixelX(), message, id, code);
}

// windowState is not set here: the first function given to m_events sets it and logs the change.
void FakeToolkit::UserMinimizes() {
    m_events.StateSeen(WindowState::Minimized);
}

void FakeToolkit::CloseBox() {
    Unload();
}

void FakeToolkit::ClickHide() {
    m_events.Raise("cmdHide_Click", &FormHandlers::cmdHide_Click);
}

void FakeToolkit::ClickExit() {
    m_events.Raise("cmdExit_Click", &FormHandlers::cmdExit_Click);
}

void FakeToolkit::UserOpensListMenu() {
    if (!m_events.Loaded()) return;
    m_events.Raise("lvInterfaceInfo_ContextMenu", &FormHandlers::lvInterfaceInfo_ContextMenu);
}

// Reverses ImageList1IconHandle: the handles run in sequence from kFirstIconHandle, so the first
// gives 1, the fourth gives 4 and the next one gives 0.
int FakeToolkit::IconNumber(std::uint32_t handle) {
    if (handle < kFirstIconHandle || handle >= kFirstIconHandle + kPictures) return 0;
    return static_cast<int>(handle - kFirstIconHandle) + 1;
}

std::vector<std::u16string> FakeToolkit::ShownCells() const {
    std::vector<std::u16string> shown;
    for (const Cell& c : cells) shown.push_back(c.shown);
    return shown;
}

void FakeToolkit::AddColumn(const std::u16string& header, float widthTwips) {
    columns.push_back({header, widthTwips});
    log.push_back("column");
}

void FakeToolkit::AddRow(const std::u16string& text) {
    rowTexts.push_back(text);
    // Rows and cells must grow and shrink together: SetSubItem checks its row against rowTexts but
    // indexes cells.
    cells.emplace_back();
    log.push_back("row");
}

void FakeToolkit::RemoveRow(int row) {
    if (row < 1 || row > static_cast<int>(rowTexts.size()))
        throw std::out_of_range("invalid index");
    rowTexts.erase(rowTexts.begin() + (row - 1));
    cells.erase(cells.begin() + (row - 1));
    log.push_back("row remove " + std::to_string(row));
}

int FakeToolkit::ListMenu(const std::vector<MenuItem>& items) {
    listMenus.push_back(items);
    log.push_back("list menu");
    const int choice = nextListMenuChoice;
    // Cleared even when the choice does not fit the menu: with three items, a choice of 3 returns
    // -1 and is used up.
    nextListMenuChoice = -1;
    return choice >= 0 && choice < static_cast<int>(items.size()) ? choice : -1;
}

ListRows& FakeToolkit::ListItems() {
    ++listItemsFetches;
    return m_rows;
}

int FakeToolkit::Rows::Count() const {
    return static_cast<int>(m_owner.rowTexts.size());
}

// A write counts even when the text is unchanged, so tests can tell a needless write from none.
// The full text stays in given, including what follows a NUL.
void FakeToolkit::Rows::SetSubItem(int row, const std::u16string& text) {
    if (row < 1 || row > Count()) throw std::out_of_range("invalid index");
    Cell& cell = m_owner.cells[static_cast<std::size_t>(row - 1)];
    cell.given = text;
    cell.shown = UpToFirstNul(text);
    ++cell.writes;
    ++m_owner.cellWrites;
    m_owner.log.push_back("cell " + std::to_string(row));
}

// Shared end of the entry changes, called after the index check has passed; a rejected change is
// neither counted nor logged.
void FakeToolkit::ComboChanged(std::string line) {
    if (comboDroppedDown) ++comboChangesWhileOpen;
    log.push_back(std::move(line));
}

void FakeToolkit::ComboAddItem(const std::u16string& text) {
    comboEntries.push_back(text);
    ComboChanged("combo add");
}

void FakeToolkit::ComboInsertItem(int index, const std::u16string& text) {
    if (index < 0 || index > ComboListCount()) InvalidValue();
    comboEntries.insert(comboEntries.begin() + index, text);
    // With entry 2 selected, an insert at 2 moves the selection to 3 and an insert at 3 leaves it.
    // Without a selection, -1 is below every valid index and stays.
    if (comboIndex >= index) ++comboIndex;
    ComboChanged("combo insert " + std::to_string(index));
}

void FakeToolkit::ComboRemoveItem(int index) {
    if (index < 0 || index >= ComboListCount()) InvalidValue();
    comboEntries.erase(comboEntries.begin() + index);
    // With entry 2 selected, removing 0 makes it 1, removing 2 makes it -1 and removing 3 leaves
    // it.
    if (comboIndex == index)
        comboIndex = -1;
    else if (comboIndex > index)
        --comboIndex;
    ComboChanged("combo remove " + std::to_string(index));
}

void FakeToolkit::ComboSetItemText(int index, const std::u16string& text) {
    if (index < 0 || index >= ComboListCount()) InvalidValue();
    comboEntries[static_cast<std::size_t>(index)] = text;
    ComboChanged("combo text " + std::to_string(index));
}

bool FakeToolkit::ComboDroppedDown() const {
    return comboDroppedDown;
}

int FakeToolkit::ComboListCount() const {
    return static_cast<int>(comboEntries.size());
}

int FakeToolkit::ComboListIndex() const {
    return comboIndex;
}

void FakeToolkit::SetComboListIndex(int index) {
    if (index < 0 || index >= ComboListCount()) InvalidValue();
    comboIndex = index;
    // Logged before the click, so the lines of the handler's own calls follow this one.
    log.push_back("index " + std::to_string(index));
    m_events.Raise("Combo1_Click", &FormHandlers::Combo1_Click);
}

void FakeToolkit::SetComboListIndexQuietly(int index) {
    // Unlike SetComboListIndex, this takes -1, which clears the selection.
    if (index < -1 || index >= ComboListCount()) InvalidValue();
    comboIndex = index;
    log.push_back("index " + std::to_string(index) + " quiet");
}

void FakeToolkit::SetCaption(Label label, const std::u16string& caption) {
    (label == Label::lblRecv ? recvCaption : sentCaption) = caption;
    ++captionWrites;
    log.push_back("caption");
}

void FakeToolkit::SetToolTip(Label label, const std::u16string& tip) {
    const bool recv = label == Label::lblRecv;
    (recv ? recvTip : sentTip) = tip;
    log.push_back(recv ? "tip lblRecv" : "tip lblSent");
}

void FakeToolkit::SetImage1Picture(int n) {
    if (n < 1 || n > kPictures) InvalidValue();
    image1Picture = n;
    log.push_back("picture " + std::to_string(n));
}

std::uint32_t FakeToolkit::ImageList1IconHandle(int n) const {
    if (n < 1 || n > kPictures) InvalidValue();
    return kFirstIconHandle + static_cast<std::uint32_t>(n - 1);
}

void FakeToolkit::SetFormCaption(const std::u16string& caption) {
    formCaption = caption;
    log.push_back("title");
}

void FakeToolkit::Show() {
    visible = true;
    ++showCount;
    log.push_back("show");
}

void FakeToolkit::Hide() {
    visible = false;
    ++hideCount;
    log.push_back("hide");
}

void FakeToolkit::Refresh() {
    ++refreshCount;
    log.push_back("refresh");
}

std::uint32_t FakeToolkit::hWnd() const {
    return kHandle;
}

WindowState FakeToolkit::GetWindowState() const {
    return windowState;
}

void FakeToolkit::SetWindowState(WindowState state) {
    if (state != WindowState::Normal && state != WindowState::Minimized) InvalidValue();
    // No real window needs changing, so the function handed over is empty.
    m_events.ChangeState(state, [] {});
}

int FakeToolkit::ScaleMode() const {
    return scaleMode;
}

double FakeToolkit::TwipsPerPixelX() const {
    return twipsPerPixel;
}

void FakeToolkit::PopupMenu() {
    ++popupCount;
    log.push_back("popup");
    const MenuChoice choice = nextMenuChoice;
    // Reset before the handler runs, so a menu opened from inside it does not repeat this choice.
    nextMenuChoice = MenuChoice::None;
    if (choice == MenuChoice::Restore)
        m_events.Raise("mPopRestore_Click", &FormHandlers::mPopRestore_Click);
    else if (choice == MenuChoice::Exit)
        m_events.Raise("mPopExit_Click", &FormHandlers::mPopExit_Click);
}

void FakeToolkit::Unload() {
    // The count covers each outcome but Ignored; unloaded is set apart from it, by the second
    // function given to m_events.
    if (m_events.Unload() != FormEvents::UnloadOutcome::Ignored) ++unloadEvents;
}

int FakeToolkit::Shell_NotifyIconA(std::uint32_t dwMessage, const std::uint8_t* record) {
    ShellRequest request;
    request.number = static_cast<int>(shellRequests.size()) + 1;
    request.dwMessage = dwMessage;
    // Copies a full kRecordSize bytes, so record must be that long and not null.
    std::memcpy(request.raw.data(), record, shell::kRecordSize);
    request.record = NotifyIconData::Decode(record);
    shellRequests.push_back(request);
    log.push_back("shell " + std::to_string(dwMessage));

    // Without a notification area each request fails, yet it is already recorded and logged above.
    if (!notificationArea) return 0;
    const NotifyIconData& r = request.record;
    // An icon is known by window and id together; a request with another uID cannot change or
    // delete it.
    const bool ours = m_trayPresent && r.hWnd == m_trayWnd && r.uID == m_trayId;
    switch (dwMessage) {
        case shell::kNimAdd:
            // One icon at most: a second add fails even under another id, and the first stays as
            // it was.
            if (m_trayPresent) return 0;
            m_trayPresent = true;
            m_trayWnd = r.hWnd;
            m_trayId = r.uID;
            m_trayIcon = (r.uFlags & shell::kNifIcon) ? IconNumber(r.hIcon) : 0;
            m_trayTip = (r.uFlags & shell::kNifTip) ? r.Tip() : std::string();
            return 1;
        case shell::kNimModify:
            // Before the add there is no icon to change.
            if (!ours) return 0;
            // Fields without their flag keep their old value here, whereas an add starts them as 0
            // and empty.
            if (r.uFlags & shell::kNifIcon) m_trayIcon = IconNumber(r.hIcon);
            if (r.uFlags & shell::kNifTip) m_trayTip = r.Tip();
            return 1;
        case shell::kNimDelete:
            if (!ours) return 0;
            // The stored window and id may stay, since without m_trayPresent no request matches
            // them.
            m_trayPresent = false;
            m_trayIcon = 0;
            m_trayTip.clear();
            return 1;
        default:
            return 0;
    }
}

int FakeToolkit::SetForegroundWindow(std::uint32_t handle) {
    foregroundCalls.push_back(handle);
    log.push_back("foreground");
    // Succeeds only for this window's own handle, and no longer once it is unloaded.
    return handle == kHandle && !unloaded ? 1 : 0;
}

bool FakeToolkit::HasNotificationArea() const {
    return notificationArea;
}

// Time stands still until the test sets the field, so rates come out exact.
std::int64_t FakeToolkit::Milliseconds() const {
    return milliseconds;
}

char16_t FakeToolkit::DecimalSeparator() const {
    return decimalSeparator;
}

}  // namespace qm::fake
