/*
 * Puts the form's window, list, combo box, labels, menus and tray behind one Qt toolkit. Run sets
 * up the stop signals, calls Create to build the window and connect its signals, then Load, and
 * then runs the event loop until Unload ends it. User actions and tray callbacks pass through
 * FormEvents to the form's handlers, while the toolkit's setters change the widgets. Impl holds
 * the shared state: the window, the tray, the scale and the menu flags. Methods that need the
 * window reach it through W, which throws before Create and after Run has deleted it.
 */
#include "QtToolkit.h"

#include <chrono>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include "Application.h"
#include "Artwork.h"
#include "CellFit.h"
#include "Desktop.h"
#include "EventBoundary.h"
#include "FormWindow.h"
#include "InterfaceList.h"
#include "StopSignals.h"
#include "TextCodec.h"
#include "Trace.h"
#include "Tray.h"
#include "TrayListener.h"
#include "WindowPlacement.h"
#include "WindowRestore.h"

namespace qm::qt {

namespace {

// There are 1440 twips to an inch, so 96 dots per inch give 15 twips per pixel and 120 give 12.
// Without a screen, or with a resolution that is not positive, 96 is assumed.
double ScreenTwipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

[[noreturn]] void InvalidValue() {
    throw std::invalid_argument("invalid property value");
}

// Rows count from 1 and tree items from 0, so row 1 writes item 0, in its second column. The tree
// is null until Create and again after Run; Count then gives 0 and SetSubItem throws.
class TreeRows final : public ListRows {
  public:
    QTreeWidget* tree = nullptr;
    CellWidths widths;

    int Count() const override { return tree ? tree->topLevelItemCount() : 0; }
    void SetSubItem(int row, const std::u16string& text) override {
        if (!tree || row < 1 || row > tree->topLevelItemCount())
            throw std::out_of_range("invalid index");
        const QString shown = QStringView(UpToFirstNul(text)).toString();
        if (TraceOn()) TraceLine("cell " + std::to_string(row) + " " + shown.toStdString());
        SetFittedText(*tree->topLevelItem(row - 1), 1, shown, &widths);
    }
};

}  // namespace

// Member order matters: makeTray is handed artwork, and tray refers to what ownTray holds, so
// artwork, ownTray and tray must be declared in this order. As the tray's listener, this type
// turns tray events into form events.
struct QtToolkit::Impl final : NotificationAreaListener {
    QApplication* app = nullptr;
    double twipsPerPixel = 15.0;
    Artwork artwork;
    std::unique_ptr<ITray> ownTray;
    ITray& tray;
    std::function<void(QWidget&)> startNormal;
    FormEvents events;
    FormWindow* window = nullptr;
    std::unique_ptr<WindowRestore> restore;
    TreeRows rows;
    int image1Picture = 2;  // the design's first picture
    QPoint listMenuAt;      // where the user asked for the list's menu

    bool loopRunning = false;
    // The menu of a tray callback: the host may have drawn it already.
    bool inTrayCallback = false;
    // One menu at a time: while it is open, the tray's clicks wait for it.
    bool menuOpen = false;
    mutable std::uint32_t handle = 0;

    explicit Impl(const Desktop& desktop)
        : ownTray(desktop.makeTray ? desktop.makeTray(artwork) : std::make_unique<NoTray>()),
          tray(*ownTray),
          startNormal(desktop.startNormal) {}

    FormWindow& W() const {
        if (!window) throw std::logic_error("the window is not loaded");
        return *window;
    }

    WindowState WidgetState() const {
        return (W().windowState() & Qt::WindowMinimized) ? WindowState::Minimized
                                                         : WindowState::Normal;
    }

    // The tray's events, on their way to the window's handlers.
    void ShellCallback(std::uint32_t callbackMessage, std::uint32_t uID,
                       std::uint32_t mouseMessage) override {
        if (menuOpen) return;
        inTrayCallback = true;
        events.ShellCallback(twipsPerPixel, callbackMessage, uID, mouseMessage);
        inTrayCallback = false;
    }
    void MenuRestore() override {
        events.Raise("mPopRestore_Click", &FormHandlers::mPopRestore_Click);
    }
    void MenuExit() override { events.Raise("mPopExit_Click", &FormHandlers::mPopExit_Click); }
    void TrayGone() override {
        // Never out of reach: the user hides it into the next tray when they wish.
        if (window && !events.Gone() && restore->ComeBackMinimized() && TraceOn())
            TraceLine("window back minimized");
    }
};

QtToolkit::QtToolkit() {
    Init(nullptr, nullptr, Desktop{});
}

QtToolkit::QtToolkit(const Desktop& desktop) {
    Init(nullptr, nullptr, desktop);
}

QtToolkit::QtToolkit(int& argc, char** argv) {
    Init(&argc, argv, Desktop{});
}

void QtToolkit::Init(int* argc, char** argv, const Desktop& desktop) {
    QApplication* app = EnsureApplication(argc, argv);
    m_impl = std::make_unique<Impl>(desktop);
    m_impl->app = app;
    m_impl->twipsPerPixel = ScreenTwipsPerPixel();
}

// The tray icon goes before the window that its events would reach. After Run the window pointer
// is already null, and deleting null does nothing.
QtToolkit::~QtToolkit() {
    m_impl->tray.Clear();
    delete m_impl->window;
}

void QtToolkit::Create(FormHandlers& form) {
    if (m_impl->window) throw std::logic_error("the window exists already");
    Impl& d = *m_impl;
    d.events.Bind(form);
    // A design taller or wider than the work area is laid out smaller, so
    // that the whole framed window fits.
    const double screenTwipsPerPixel = d.twipsPerPixel;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        d.twipsPerPixel = placement::FittingTwipsPerPixel(
            screenTwipsPerPixel, QSize(design::kClientWidth, design::kClientHeight),
            screen->availableGeometry(), placement::ExpectedFrame());
    if (TraceOn() && d.twipsPerPixel != screenTwipsPerPixel)
        TraceLine("window scaled " + std::to_string(screenTwipsPerPixel / d.twipsPerPixel));
    // The second argument is the scale against the screen: at 15 twips per pixel on the screen and
    // 20 after fitting, it is 0.75. More twips per pixel mean a smaller window.
    d.window = new FormWindow(d.twipsPerPixel, screenTwipsPerPixel / d.twipsPerPixel, d.artwork);
    FormWindow& w = *d.window;
    d.rows.tree = w.lvInterfaceInfo;

    FormEvents& events = d.events;
    QObject::connect(w.cmdExit, &QPushButton::clicked, &w,
                     [&events] { events.Raise("cmdExit_Click", &FormHandlers::cmdExit_Click); });
    QObject::connect(w.cmdHide, &QPushButton::clicked, &w,
                     [&events] { events.Raise("cmdHide_Click", &FormHandlers::cmdHide_Click); });
    // activated comes only from the user's choice, not from setCurrentIndex, so SetComboListIndex
    // raises the same handler itself and the quiet setter raises none.
    QObject::connect(w.Combo1, &QComboBox::activated, &w, [&events](int index) {
        if (TraceOn()) TraceLine("index " + std::to_string(index) + " chosen");
        events.Raise("Combo1_Click", &FormHandlers::Combo1_Click);
    });
    QObject::connect(w.Timer1, &QTimer::timeout, &w, [&events] { events.Tick(); });
    QObject::connect(&w, &FormWindow::listMenuRequested, &w, [&d](QPoint at) {
        if (!d.events.Loaded()) return;
        // Stored before the event is raised, because ListMenu opens its menu at this point.
        d.listMenuAt = at;
        d.events.Raise("lvInterfaceInfo_ContextMenu", &FormHandlers::lvInterfaceInfo_ContextMenu);
    });
    QObject::connect(&w, &FormWindow::closeRequested, &w, [this] { Unload(); });
    d.restore = std::make_unique<WindowRestore>(w, d.startNormal);
    // Queued: the window manager's change is taken after its own handling is done.
    QObject::connect(
        &w, &FormWindow::minimizedChanged, &w,
        [&d] {
            // When restore has undone the minimize, StateSeen is not called, so that the form does
            // not hear of a state the window has already left.
            if (!d.window || d.restore->UndoStaleMinimize(d.events.State())) return;
            d.events.StateSeen(d.WidgetState());
        },
        Qt::QueuedConnection);
    d.tray.SetListener(&d);

    w.Timer1->start();
}

void QtToolkit::Load() {
    Impl& d = *m_impl;
    if (!d.events.Bound()) throw std::logic_error("the window is not created");
    d.events.Load();
}

int QtToolkit::Run(FormHandlers& form) {
    // A stop signal ends the program as Exit does, even from inside a message
    // box or a menu, whose loops end with the main one.
    StopSignals stop([this](int) {
        Unload();
        QCoreApplication::exit(0);
    });
    Create(form);
    Load();
    // The form may unload itself while it loads. loopRunning is still false then, so Unload asks
    // for no exit, and a loop entered now would not be ended by it.
    if (!m_impl->events.Gone()) {
        m_impl->loopRunning = true;
        QApplication::exec();
        m_impl->loopRunning = false;
    }
    // The window is deleted only here, after the loop: Unload can run inside one of the window's
    // own signals, where deleting it would destroy the sender. rows.tree pointed into it and is
    // cleared too.
    delete m_impl->window;
    m_impl->window = nullptr;
    m_impl->rows.tree = nullptr;
    return 0;
}

FormWindow* QtToolkit::Window() const {
    return m_impl->window;
}

ITray& QtToolkit::Tray() const {
    return m_impl->tray;
}

void QtToolkit::AddColumn(const std::u16string& header, float widthTwips) {
    QTreeWidget* tree = m_impl->W().lvInterfaceInfo;
    const int column = tree->columnCount();
    tree->setColumnCount(column + 1);
    tree->headerItem()->setText(column, QStringView(UpToFirstNul(header)).toString());
    // The header item carries its own font, or the section ignores the design's.
    tree->headerItem()->setFont(column, tree->header()->font());
    tree->setColumnWidth(column, m_impl->W().Pixels(widthTwips));
    if (TraceOn())
        TraceLine("column " + std::to_string(static_cast<int>(widthTwips)) + " " +
                  ToUtf8(UpToFirstNul(header)));
}

void QtToolkit::AddRow(const std::u16string& text) {
    QTreeWidget* tree = m_impl->W().lvInterfaceInfo;
    if (tree->columnCount() == 0) tree->setColumnCount(1);
    // Giving the tree to the constructor appends the item as the last row and makes the tree its
    // owner.
    auto* item = new QTreeWidgetItem(tree);
    SetFittedText(*item, 0, QStringView(UpToFirstNul(text)).toString());
    if (TraceOn())
        TraceLine("row " + std::to_string(tree->topLevelItemCount()) + " " +
                  ToUtf8(UpToFirstNul(text)));
}

void QtToolkit::RemoveRow(int row) {
    QTreeWidget* tree = m_impl->W().lvInterfaceInfo;
    if (row < 1 || row > tree->topLevelItemCount()) throw std::out_of_range("invalid index");
    if (TraceOn()) TraceLine("row remove " + std::to_string(row));
    // takeTopLevelItem removes the item from the tree and hands over ownership, so it must be
    // deleted here. Row 3 is item 2.
    delete tree->takeTopLevelItem(row - 1);
}

// Blocks until the menu closes. Returns the zero-based place of the chosen entry in items, or -1
// when the menu is closed without a choice: exec then gives null, which equals none of the
// actions.
int QtToolkit::ListMenu(const std::vector<MenuItem>& items) {
    Impl& d = *m_impl;
    FormWindow& w = d.W();
    if (TraceOn()) TraceLine("list menu");
    QMenu menu(&w);
    menu.setObjectName(QStringLiteral("lvInterfaceInfoMenu"));
    std::vector<QAction*> actions;
    for (const MenuItem& item : items) {
        QAction* action = menu.addAction(QStringView(UpToFirstNul(item.caption)).toString());
        action->setCheckable(true);
        action->setChecked(item.checked);
        actions.push_back(action);
    }
    const QAction* chosen = menu.exec(d.listMenuAt.isNull() ? QCursor::pos() : d.listMenuAt);
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == chosen) return static_cast<int>(i);
    return -1;
}

ListRows& QtToolkit::ListItems() {
    m_impl->W();
    return m_impl->rows;
}

void QtToolkit::ComboAddItem(const std::u16string& text) {
    QComboBox* combo = m_impl->W().Combo1;
    if (TraceOn())
        TraceLine("combo " + std::to_string(combo->count()) + " " + ToUtf8(UpToFirstNul(text)));
    combo->addItem(QStringView(UpToFirstNul(text)).toString());
}

int QtToolkit::ComboListCount() const {
    return m_impl->W().Combo1->count();
}

int QtToolkit::ComboListIndex() const {
    return m_impl->W().Combo1->currentIndex();
}

// Raises Combo1_Click even when the index is the current one, and after the selection has moved,
// so that the handler reads the new index. An index of -1 is invalid here;
// SetComboListIndexQuietly accepts it to clear the selection.
void QtToolkit::SetComboListIndex(int index) {
    QComboBox* combo = m_impl->W().Combo1;
    if (index < 0 || index >= combo->count()) InvalidValue();
    if (TraceOn()) TraceLine("index " + std::to_string(index));
    combo->setCurrentIndex(index);
    m_impl->events.Raise("Combo1_Click", &FormHandlers::Combo1_Click);
}

void QtToolkit::SetComboListIndexQuietly(int index) {
    QComboBox* combo = m_impl->W().Combo1;
    if (index < -1 || index >= combo->count()) InvalidValue();
    if (TraceOn()) TraceLine("index " + std::to_string(index) + " quiet");
    combo->setCurrentIndex(index);
}

void QtToolkit::ComboInsertItem(int index, const std::u16string& text) {
    QComboBox* combo = m_impl->W().Combo1;
    // An index equal to the count is valid and appends: with 3 entries, 0 to 3 are accepted.
    if (index < 0 || index > combo->count()) InvalidValue();
    const QString shown = QStringView(UpToFirstNul(text)).toString();
    if (TraceOn()) TraceLine("combo insert " + std::to_string(index) + " " + shown.toStdString());
    const bool none = combo->currentIndex() < 0;
    combo->insertItem(index, shown);
    // Qt selects the first entry of an empty list by itself.
    if (none) combo->setCurrentIndex(-1);
}

void QtToolkit::ComboRemoveItem(int index) {
    QComboBox* combo = m_impl->W().Combo1;
    if (index < 0 || index >= combo->count()) InvalidValue();
    if (TraceOn()) TraceLine("combo remove " + std::to_string(index));
    // Asked before the removal, after which the index may belong to another entry. Removing some
    // other entry leaves the same entry selected, though its index may drop by one.
    const bool selected = combo->currentIndex() == index;
    combo->removeItem(index);
    // Qt moves the selection to a neighbour; the window chooses instead.
    if (selected) combo->setCurrentIndex(-1);
}

void QtToolkit::ComboSetItemText(int index, const std::u16string& text) {
    QComboBox* combo = m_impl->W().Combo1;
    if (index < 0 || index >= combo->count()) InvalidValue();
    const QString shown = QStringView(UpToFirstNul(text)).toString();
    if (TraceOn()) TraceLine("combo text " + std::to_string(index) + " " + shown.toStdString());
    combo->setItemText(index, shown);
}

bool QtToolkit::ComboDroppedDown() const {
    return m_impl->W().Combo1->PopupOpen();
}

void QtToolkit::SetCaption(Label label, const std::u16string& caption) {
    FormWindow& w = m_impl->W();
    const bool recv = label == Label::lblRecv;
    const QString shown = QStringView(UpToFirstNul(caption)).toString();
    if (TraceOn())
        TraceLine(std::string("caption ") + (recv ? "lblRecv " : "lblSent ") + shown.toStdString());
    w.SetValueCaption(recv ? w.lblRecv : w.lblSent, shown);
}

void QtToolkit::SetToolTip(Label label, const std::u16string& tip) {
    FormWindow& w = m_impl->W();
    const bool recv = label == Label::lblRecv;
    const QString shown = QStringView(UpToFirstNul(tip)).toString();
    if (TraceOn()) {
        // Line breaks are replaced in the trace alone, to keep it to one line; the tip itself
        // keeps them.
        QString line = shown;
        line.replace(QLatin1Char('\n'), QStringLiteral(" | "));
        TraceLine(std::string("tip ") + (recv ? "lblRecv " : "lblSent ") + line.toStdString());
    }
    (recv ? w.lblRecv : w.lblSent)->setToolTip(shown);
}

void QtToolkit::SetFormCaption(const std::u16string& caption) {
    const QString shown = QStringView(UpToFirstNul(caption)).toString();
    if (TraceOn()) TraceLine("title " + shown.toStdString());
    m_impl->W().setWindowTitle(shown);
}

// Pictures count from 1 to Artwork::kCount. image1Picture starts at 2, so a first call with 2
// returns without setting a pixmap.
void QtToolkit::SetImage1Picture(int n) {
    FormWindow& w = m_impl->W();
    if (n < 1 || n > Artwork::kCount) InvalidValue();
    if (TraceOn()) TraceLine("picture " + std::to_string(n));
    // Every refresh sets the picture; only a new one is worth a repaint.
    if (n == m_impl->image1Picture) return;
    m_impl->image1Picture = n;
    w.Image1->setPixmap(w.Image1Picture(m_impl->artwork, n));
}

std::uint32_t QtToolkit::ImageList1IconHandle(int n) const {
    return Artwork::IconHandle(n);
}

void QtToolkit::Show() {
    Impl& d = *m_impl;
    d.W();
    if (TraceOn()) TraceLine("shown 1");
    d.restore->Show(d.events.State());
}

void QtToolkit::Hide() {
    Impl& d = *m_impl;
    d.W();
    if (TraceOn()) TraceLine("shown 0");
    d.restore->Hide(d.events.State());
}

void QtToolkit::Refresh() {
    if (TraceOn()) TraceLine("refresh");
    // repaint draws before it returns, where update would only queue the painting for the event
    // loop.
    m_impl->W().repaint();
}

std::uint32_t QtToolkit::hWnd() const {
    if (m_impl->handle == 0) {
        // winId makes the native window if there is none yet. The value is cut to 32 bits and
        // kept, so that SetForegroundWindow can compare against it later.
        m_impl->handle = static_cast<std::uint32_t>(m_impl->W().winId());
        // Some platforms number their windows from zero; zero means no window.
        if (m_impl->handle == 0) m_impl->handle = 1;
    }
    return m_impl->handle;
}

WindowState QtToolkit::GetWindowState() const {
    m_impl->W();
    return m_impl->events.State();
}

void QtToolkit::SetWindowState(WindowState state) {
    Impl& d = *m_impl;
    FormWindow& w = d.W();
    if (state != WindowState::Normal && state != WindowState::Minimized) InvalidValue();
    // Only the minimized bit is changed, so other flags such as maximized are kept for when the
    // window comes back.
    Qt::WindowStates states = w.windowState();
    if (state == WindowState::Minimized)
        states |= Qt::WindowMinimized;
    else
        states &= ~Qt::WindowMinimized;
    // The change event arrives later; the resize event is due now.
    d.events.ChangeState(state, [&] { w.setWindowState(states); });
}

int QtToolkit::ScaleMode() const {
    return kScaleTwips;
}

// After Create this is the fitted value, which may differ from the screen's, so that sizes in
// twips agree with the window's layout.
double QtToolkit::TwipsPerPixelX() const {
    return m_impl->twipsPerPixel;
}

void QtToolkit::PopupMenu() {
    Impl& d = *m_impl;
    FormWindow& w = d.W();
    // The tray host has opened the same menu already, or this one is open.
    if ((d.inTrayCallback && d.tray.HostDrawsMenu() && d.tray.Shown()) || d.menuOpen) {
        if (TraceOn()) TraceLine("popup skipped");
        return;
    }
    if (TraceOn()) TraceLine("popup");
    QMenu menu(&w);
    menu.setObjectName(QStringLiteral("mPopupSys"));
    QAction* restore = menu.addAction(QStringLiteral("&Restore"));
    restore->setObjectName(QStringLiteral("mPopRestore"));
    QAction* exit = menu.addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mPopExit"));
    // exec runs its own event loop, in which tray callbacks and further popup requests can arrive;
    // the flag turns them away. It is cleared before the choice is raised, so that the handler can
    // open the popup again.
    d.menuOpen = true;
    QAction* chosen = menu.exec(QCursor::pos());
    d.menuOpen = false;
    if (chosen == restore)
        d.events.Raise("mPopRestore_Click", &FormHandlers::mPopRestore_Click);
    else if (chosen == exit)
        d.events.Raise("mPopExit_Click", &FormHandlers::mPopExit_Click);
}

// Does nothing without a window or when the events do not answer Gone. The window is only hidden,
// since the caller may be one of its own signals; Run or the destructor deletes it.
void QtToolkit::Unload() {
    Impl& d = *m_impl;
    if (!d.window || d.events.Unload() != FormEvents::UnloadOutcome::Gone) return;
    d.window->Timer1->stop();
    d.tray.Clear();
    d.window->hide();
    // Before exec an exit request would have no effect, so Run checks Gone instead.
    if (d.loopRunning) QCoreApplication::exit(0);
}

int QtToolkit::Shell_NotifyIconA(std::uint32_t dwMessage, const std::uint8_t* record) {
    return m_impl->tray.Notify(dwMessage, record);
}

int QtToolkit::SetForegroundWindow(std::uint32_t handle) {
    Impl& d = *m_impl;
    // The window is tested before hWnd, which would throw without one if no handle had been kept.
    // 0 never matches, as hWnd never gives 0.
    if (!d.window || handle == 0 || handle != hWnd()) {
        if (TraceOn()) TraceLine("foreground 0");
        return 0;
    }
    if (TraceOn()) TraceLine("foreground 1");
    d.restore->BringToFront();
    return 1;
}

bool QtToolkit::HasNotificationArea() const {
    return m_impl->tray.Available();
}

}  // namespace qm::qt

namespace qm::qt {

// Counts on a steady clock, which does not jump when the system time is set; only the difference
// between two calls means anything.
std::int64_t QtToolkit::Milliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

char16_t QtToolkit::DecimalSeparator() const {
    // The separator comes as text, of which the first UTF-16 unit is used; a German locale gives a
    // comma. A point stands in for an empty answer.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? u'.' : static_cast<char16_t>(point.at(0).unicode());
}

}  // namespace qm::qt
