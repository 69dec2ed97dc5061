// The Qt toolkit's behaviour as the window relies on it, under the offscreen platform.
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "Application.h"
#include "EventBoundary.h"
#include "EventLoopSteps.h"
#include "FormWindow.h"
#include "LinuxDesktop.h"
#include "NotificationArea.h"
#include "NotifyIconData.h"
#include "QtToolkit.h"
#include "RecordingForm.h"
#include "TrayHosts.h"

namespace {

using qm::qt::ITrayIcon;
using qm::qt::QtToolkit;
using qm::test::RecordingForm;
using qm::test::SpinFor;
using qm::test::SpinUntil;
namespace shell = qm::shell;

// These tests drive a QtToolkit on the offscreen platform, with a RecordingForm taking the events
// and a CountingIcon in place of the desktop's tray icon. The fixture hands the tray closures that
// read its own fields, so a test brings a tray or takes it away by setting a field and calling
// PollForArea. Requests go in as encoded records through Shell_NotifyIconA, and clicks come back
// through the listener of the newest icon. The icon counters are static and shared by the tests,
// so SetUp clears them. The two Application tests need no toolkit: they set environment variables,
// check what is derived from them and put them back.
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

// The uID is fixed at 1, so an add, a modify and a delete made with the same hWnd speak of the
// same icon. The tips used here are plain ASCII, where widening each byte gives the right UTF-16
// unit.
std::array<std::uint8_t, shell::kRecordSize> Record(std::uint32_t hWnd, std::uint32_t uFlags,
                                                    std::uint32_t hIcon, const std::string& tip) {
    qm::NotifyIconData nid;
    nid.cbSize = shell::kRecordSize;
    nid.hWnd = hWnd;
    nid.uID = 1;
    nid.uFlags = uFlags;
    // Tray callbacks come back under this message, which is why the tests look for them in
    // Form_MouseMove.
    nid.uCallbackMessage = shell::kWmMouseMove;
    nid.hIcon = hIcon;
    // One character per byte, then a NUL and spaces, as the window writes it.
    nid.szTip = std::u16string(tip.begin(), tip.end()) + u'\0';
    return nid.Encode();
}

// Counts the calls that reach the desktop's icon.
struct CountingIcon final : ITrayIcon {
    // Goes up and down with the objects themselves, so it tells whether an icon exists now and not
    // how many were made.
    static inline int live = 0;
    static inline int setIcons = 0;
    static inline int setToolTips = 0;
    static inline int menus = 0;
    // The newest icon still alive, or null. The pointer is not owned.
    static inline CountingIcon* last = nullptr;
    QString tip;
    CountingIcon() {
        ++live;
        last = this;
    }
    ~CountingIcon() override {
        --live;
        // When a replacement is made before the old icon is destroyed, last already points to the
        // new one and has to stay there.
        if (last == this) last = nullptr;
    }
    void setIcon(const QIcon&) override { ++setIcons; }
    void setToolTip(const QString& t) override {
        ++setToolTips;
        tip = t;
    }
    // Counts only real menus; passing null to take a menu away adds nothing.
    void setContextMenu(QMenu* menu) override { menus += menu != nullptr; }
    void show() override {}
    // Leaves live and last alone, since they follow the objects: after a reset in mid-test the
    // icon on show still counts as 1.
    static void Reset() { setIcons = setToolTips = menus = 0; }
};

// A click on the last icon, as the desktop's tray reports it.
void Click(QSystemTrayIcon::ActivationReason reason) {
    // A fatal assertion leaves only this helper, not the test that called it; the callers then
    // fail in their own wait for Form_MouseMove.
    ASSERT_NE(CountingIcon::last, nullptr);
    ASSERT_NE(CountingIcon::last->listener, nullptr);
    CountingIcon::last->listener->IconClicked(qm::qt::NotificationArea::CallbackCode(reason));
}

// Each test gets a new toolkit, form and set of tray answers. By default an XEmbed tray is there,
// a StatusNotifier one is not, and the host draws no menu.
class Toolkit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The last event error is read through a free function, not through the toolkit, so one
        // left by an earlier test would otherwise still show here.
        qm::ResetEventErrors();
        CountingIcon::Reset();
        // The factory and the answers go in before Create, so that the tray already has them when
        // the form is bound. Each request for an icon is noted in kinds.
        Tray().SetIconFactory([this](qm::qt::TrayKind kind) {
            kinds.push_back(kind);
            return std::make_unique<CountingIcon>();
        });
        // The fields are read anew at each call, so a test that changes one need not install the
        // closure again.
        Tray().SetOffer([this] { return qm::qt::TrayOffer{sniPresent, areaPresent}; });
        Tray().SetHostDrawsMenu([this] { return hostDrawsMenu; });
        toolkit.Create(form);
        window = toolkit.Window();
    }
    // Sends one request the way the window does and returns its result, which is 0 when the
    // request was refused. The record is a local, so it lives only until the call returns.
    int Notify(std::uint32_t message, std::uint32_t icon, const std::string& tip,
               std::uint32_t flags = 7) {
        auto r = Record(toolkit.hWnd(), flags, icon, tip);
        return toolkit.Shell_NotifyIconA(message, r.data());
    }

    // The cast is not checked at run time: it relies on this toolkit's tray being a
    // NotificationArea.
    qm::qt::NotificationArea& Tray() {
        return static_cast<qm::qt::NotificationArea&>(toolkit.Tray());
    }

    // Members are built in the order they are declared, so this stands before the toolkit: Qt
    // reads the platform variable when the application object is made, and a later change has no
    // effect.
    Offscreen offscreen;
    // Declared before the toolkit and so destroyed after it; the toolkit keeps calling into this
    // form.
    RecordingForm form;
    QtToolkit toolkit{qm::qt::LinuxDesktop()};
    qm::qt::FormWindow* window = nullptr;
    bool areaPresent = true;
    bool sniPresent = false;
    bool hostDrawsMenu = false;
    std::vector<qm::qt::TrayKind> kinds;  // of the icons made, in order
};

TEST_F(Toolkit, SettingTheIndexRaisesTheClickBeforeItReturns) {
    toolkit.ComboAddItem(u"lo");
    toolkit.ComboAddItem(u"eth0");
    // No index the combo box reports equals -2, so a handler that never ran cannot pass for one
    // that saw the right value.
    int indexSeenInside = -2;
    form.inside["Combo1_Click"] = [&] { indexSeenInside = toolkit.ComboListIndex(); };
    // The handler has to find the new index already in place, and the count is checked with no
    // event loop run in between, so the click must come from within this call.
    toolkit.SetComboListIndex(1);
    EXPECT_EQ(form.Count("Combo1_Click"), 1);
    EXPECT_EQ(indexSeenInside, 1);
    toolkit.SetComboListIndex(1);
    EXPECT_EQ(form.Count("Combo1_Click"), 2) << "the same index again clicks again";
    toolkit.SetComboListIndexQuietly(0);
    EXPECT_EQ(form.Count("Combo1_Click"), 2) << "the quiet way clicks";
    EXPECT_EQ(toolkit.ComboListIndex(), 0);
}

TEST_F(Toolkit, AUserChoiceClicksOnce) {
    toolkit.ComboAddItem(u"lo");
    toolkit.ComboAddItem(u"eth0");
    // The quiet setter gives a starting entry without a click, so the single click counted below
    // belongs to the key press. The key moves from entry 0 to entry 1 and must not be reported
    // twice, as a change and as a choice.
    toolkit.SetComboListIndexQuietly(0);
    window->Combo1->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(window->Combo1, &down);
    EXPECT_EQ(toolkit.ComboListIndex(), 1);
    EXPECT_EQ(form.Count("Combo1_Click"), 1);
}

TEST_F(Toolkit, RefusedIndexes) {
    struct Case {
        const char* name;
        int entries;
        int index;
    };
    const Case cases[] = {
        {"entry 0 of an empty list", 0, 0},
        {"one past the last entry", 2, 2},
        {"below the first entry", 2, -1},
    };
    for (const Case& c : cases) {
        // Empties the list from the front, because the toolkit is shared by the cases and each
        // sets its own number of entries.
        SCOPED_TRACE(c.name);
        while (toolkit.ComboListCount() > 0) toolkit.ComboRemoveItem(0);
        for (int i = 0; i < c.entries; ++i) toolkit.ComboAddItem(u"entry");
        try {
            // With two entries the valid indexes are 0 and 1, so 2 is the first one refused above
            // and -1 the first below.
            toolkit.SetComboListIndex(c.index);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "invalid property value");
        }
        // The events are not cleared between cases, so 0 here also says that filling and emptying
        // the list raised no click.
        EXPECT_EQ(form.Count("Combo1_Click"), 0);
    }
}

TEST_F(Toolkit, RowsKeepTheirOrderAndCellsShowTextUpToTheFirstNul) {
    toolkit.AddColumn(u"Parameter", 3000);
    toolkit.AddColumn(u"Value", 1600);
    const char16_t* labels[] = {u"Zeta", u"Alpha", u"Mu"};
    for (const char16_t* label : labels) toolkit.AddRow(label);
    ASSERT_EQ(toolkit.ListItems().Count(), 3);
    // The length is passed because a constructor without it would stop at the NUL and leave
    // nothing to cut off: 4 characters, the NUL and 7 more make 12. Rows count from 1 in the
    // toolkit and from 0 in the tree widget, so row 2 is item 1 below.
    toolkit.ListItems().SetSubItem(2, std::u16string(u"eth0\0garbage", 12));
    toolkit.ComboAddItem(std::u16string(u"Intel\0rest", 10));
    QTreeWidget* list = window->lvInterfaceInfo;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->topLevelItem(i)->text(0).toStdU16String(), labels[i]);
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "eth0");
    EXPECT_EQ(window->Combo1->itemText(0).toStdU16String(), u"Intel");
    try {
        // Three rows make 1 to 3 valid, so 4 is the first row refused.
        toolkit.ListItems().SetSubItem(4, u"x");
        ADD_FAILURE() << "row 4 of 3 written";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid index");
    }
}

TEST_F(Toolkit, RemovingARowMovesTheOnesBehindItUp) {
    toolkit.AddColumn(u"Parameter", 3000);
    toolkit.AddColumn(u"Value", 1600);
    for (const char16_t* label : {u"a", u"b", u"c"}) toolkit.AddRow(label);
    // The value sits in the row of c, which is row 3 now and row 2 after the removal. Finding both
    // c and 3 in item 1 shows that the cells of a row move together.
    toolkit.ListItems().SetSubItem(3, u"3");
    toolkit.RemoveRow(2);
    QTreeWidget* list = window->lvInterfaceInfo;
    ASSERT_EQ(toolkit.ListItems().Count(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "c");
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "3");
    // Row 3 existed before the removal and must be refused now that two are left.
    EXPECT_THROW(toolkit.RemoveRow(3), std::out_of_range);
}

TEST_F(Toolkit, TheListMenuOpensOnARightClickTheMenuKeyAndShiftF10WithItsItemsChecked) {
    toolkit.AddColumn(u"Parameter", 3000);
    toolkit.AddRow(u"Name of the interface");
    toolkit.Load();
    window->show();
    QTreeWidget* list = window->lvInterfaceInfo;
    // Each request picks the next of these; -1 closes the menu without one.
    const std::vector<int> picks{1, 0, -1};
    std::vector<int> chosen;
    std::vector<QStringList> shown;
    std::vector<std::vector<bool>> checks;
    std::vector<QPoint> places;
    form.inside["lvInterfaceInfo_ContextMenu"] = [&] {
        // An entry joins chosen only after its menu has closed, so its size is the number of the
        // current request: 0, 1, then 2.
        const int pick = picks[chosen.size()];
        // ListMenu does not return until the menu is closed, so the key press has to be queued
        // before the call and is delivered while the menu is open. The pick is copied because it
        // is a local of the handler, which the timer could outlive.
        QTimer::singleShot(50, [&, pick] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            QStringList texts;
            std::vector<bool> checked;
            for (QAction* a : menu->actions()) {
                texts << a->text();
                checked.push_back(a->isCheckable() && a->isChecked());
            }
            shown.push_back(texts);
            checks.push_back(checked);
            places.push_back(menu->pos());
            // Return triggers whichever item is active, so the item is made active first. Escape
            // closes the menu with none chosen, which ListMenu reports as -1.
            if (pick >= 0) menu->setActiveAction(menu->actions()[pick]);
            QKeyEvent key(QEvent::KeyPress, pick >= 0 ? Qt::Key_Return : Qt::Key_Escape,
                          Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        });
        chosen.push_back(toolkit.ListMenu({{u"Show &rates", true}, {u"Rates in &bits", false}}));
    };

    const QPoint inside = list->viewport()->mapToGlobal(QPoint(40, 30));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(40, 30), inside);
    QApplication::sendEvent(list->viewport(), &rightClick);
    // The menu key arrives as a context menu event with a keyboard reason, while Shift+F10 below
    // is sent as a plain key press. The list has to answer both, and in the same place.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              list->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(list, &menuKey);
    QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(list, &shiftF10);

    EXPECT_EQ(form.Count("lvInterfaceInfo_ContextMenu"), 3);
    // The results come back in the order asked: item 1, item 0, then -1 for the menu that was
    // closed.
    EXPECT_EQ(chosen, picks);
    for (const QStringList& texts : shown)
        EXPECT_EQ(texts, QStringList({"Show &rates", "Rates in &bits"}));
    for (const auto& checked : checks) EXPECT_EQ(checked, (std::vector<bool>{true, false}));
    ASSERT_EQ(places.size(), 3u);
    // The click's menu at the pointer; the keys' over the list.
    EXPECT_EQ(places[0], inside);
    EXPECT_TRUE(QRect(list->mapToGlobal(QPoint(0, 0)), list->size()).contains(places[1]));
    EXPECT_EQ(places[1], places[2]);
}

TEST_F(Toolkit, TheTotalsTipsShowTheirLines) {
    toolkit.SetToolTip(qm::Label::lblRecv, u"lo: 0 B/s\neth0: 1.00 kB/s");
    EXPECT_EQ(window->lblRecv->toolTip(), QStringLiteral("lo: 0 B/s\neth0: 1.00 kB/s"));
    EXPECT_EQ(window->lblSent->toolTip(), QString());
    // An empty text takes the tip away again.
    toolkit.SetToolTip(qm::Label::lblRecv, u"");
    EXPECT_EQ(window->lblRecv->toolTip(), QString());
}

TEST_F(Toolkit, TheClockNeverGoesBackAndTheSeparatorIsTheLocales) {
    const std::int64_t first = toolkit.Milliseconds();
    SpinFor(30);
    // The wait is 30 ms and only 25 are asked for, which leaves 5 ms for the rounding of coarse
    // timers.
    EXPECT_GE(toolkit.Milliseconds(), first + 25);
    // The separator has to be looked up at each call: the same toolkit gives a comma under this
    // locale and a point under the next.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(toolkit.DecimalSeparator(), u',');
    QLocale::setDefault(QLocale(QLocale::English));
    EXPECT_EQ(toolkit.DecimalSeparator(), u'.');
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

TEST_F(Toolkit, WindowStateChangesRaiseResizeOncePerChange) {
    toolkit.Show();
    toolkit.SetWindowState(qm::WindowState::Minimized);
    // No event loop has run since the state was set, so this resize was raised by the call itself.
    // The count also covers Show, which must raise none.
    EXPECT_EQ(form.Count("Form_Resize"), 1) << "not raised inside the call";
    // Gives the change event that Qt sends for the same minimize time to arrive; it must be
    // recognised as already reported.
    SpinFor(100);
    EXPECT_EQ(form.Count("Form_Resize"), 1) << "the window's own change event raised it again";
    toolkit.SetWindowState(qm::WindowState::Minimized);
    EXPECT_EQ(form.Count("Form_Resize"), 1) << "no change, yet raised";
    toolkit.SetWindowState(qm::WindowState::Normal);
    SpinFor(100);
    EXPECT_EQ(form.Count("Form_Resize"), 2);
    EXPECT_EQ(toolkit.GetWindowState(), qm::WindowState::Normal);

    // The user minimizes from the title bar: the window manager changes the state.
    window->setWindowState(Qt::WindowMinimized);
    // This change went round SetWindowState, so the window's own change event is the only thing
    // that can raise the resize.
    EXPECT_TRUE(SpinUntil([&] { return form.Count("Form_Resize") == 3; }, 2000))
        << "a minimize by the window manager raised no resize";
    // The wait above ends at the third resize; a fourth that came late would show only after some
    // more time.
    SpinFor(100);
    EXPECT_EQ(form.Count("Form_Resize"), 3);
    EXPECT_EQ(toolkit.GetWindowState(), qm::WindowState::Minimized);
}

TEST_F(Toolkit, PopupMenuRunsTheChosenItemInsideTheCall) {
    struct Case {
        const char* item;  // null: the menu is closed without a choice
        const char* click;
    };
    const Case cases[] = {
        {"&Restore", "mPopRestore_Click"}, {"&Exit", "mPopExit_Click"}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item ? c.item : "closed");
        form.events.clear();
        QStringList shown;
        // PopupMenu blocks until the menu closes, so the choice is queued beforehand and made from
        // inside the menu's own loop.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) shown << a->text();
            // The text of an action keeps the ampersand that marks its shortcut letter, so the
            // names are compared with it.
            for (QAction* a : menu->actions())
                if (c.item && a->text() == c.item) menu->setActiveAction(a);
            QKeyEvent key(QEvent::KeyPress, c.item ? Qt::Key_Return : Qt::Key_Escape,
                          Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        });
        toolkit.PopupMenu();
        EXPECT_EQ(shown, QStringList({"&Restore", "&Exit"}));
        if (c.click) {
            // Checked straight after the call with no event loop run in between, so the click must
            // have been raised before PopupMenu returned. The whole list is compared, so any other
            // event fails the case too.
            EXPECT_EQ(form.events, std::vector<std::string>{c.click});
        } else {
            EXPECT_TRUE(form.events.empty());
        }
    }
}

TEST_F(Toolkit, UnderAHostDrawnMenuTheTrayRightClickOpensNoSecondMenu) {
    hostDrawsMenu = true;
    bool opened = false;
    form.inside["Form_MouseMove"] = [&] {
        // A menu that did open would hold PopupMenu in its own loop. This timer closes it after
        // 300 ms and notes it, so the test fails and does not hang.
        QTimer::singleShot(300, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        toolkit.PopupMenu();
    };
    ASSERT_NE(Notify(shell::kNimAdd, toolkit.ImageList1IconHandle(4), "tip"), 0);
    // The host draws the menu itself, so it must be handed one when the icon is added.
    EXPECT_EQ(CountingIcon::menus, 1) << "the host was given no menu";
    Click(QSystemTrayIcon::Context);
    ASSERT_TRUE(SpinUntil([&] { return form.Count("Form_MouseMove") == 1; }));
    // Outlasts the 300 ms timer, which writes to opened by reference; a shorter wait would read
    // the flag before it could be set.
    SpinFor(400);
    EXPECT_FALSE(opened);
}

TEST_F(Toolkit, TrayCallbacksReachTheWindowAsMouseMoves) {
    ASSERT_NE(Notify(shell::kNimAdd, toolkit.ImageList1IconHandle(4), "tip"), 0);
    EXPECT_EQ(CountingIcon::menus, 0) << "an XEmbed tray gets no menu of its own";
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        int code;
    };
    // Each reason must arrive with its own code, so that the window can tell the kinds of click
    // apart.
    const Case cases[] = {{QSystemTrayIcon::Trigger, 514},
                          {QSystemTrayIcon::DoubleClick, 515},
                          {QSystemTrayIcon::Context, 517},
                          {QSystemTrayIcon::MiddleClick, 520}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared so that the wait below ends on this case's move and not on the one before.
        form.mouseX.clear();
        Click(c.reason);
        ASSERT_TRUE(SpinUntil([&] { return !form.mouseX.empty(); })) << "no mouse move";
        // The code travels as the x position of the move, scaled from pixels to twips: at 15 twips
        // per pixel, 514 would arrive as 7710.
        EXPECT_FLOAT_EQ(form.mouseX[0], static_cast<float>(c.code * toolkit.TwipsPerPixelX()));
    }
}

// The x position of Form_MouseMove carries the tray's code, so a real pointer move must not raise
// it: its position would be read as a click on the icon.
TEST_F(Toolkit, PointerMovesOverTheWindowDoNotReachTheMouseMoveHandler) {
    toolkit.Show();
    for (int x : {10, 300, 420}) {
        const QPointF at(x, window->height() - 5);
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window, &move);
    }
    SpinFor(50);
    EXPECT_EQ(form.Count("Form_MouseMove"), 0);
}

TEST_F(Toolkit, ModifyTouchesTheDesktopIconOnlyForWhatChanged) {
    const std::uint32_t icon4 = toolkit.ImageList1IconHandle(4);
    const std::uint32_t icon1 = toolkit.ImageList1IconHandle(1);
    EXPECT_EQ(Notify(shell::kNimModify, icon4, "early"), 0) << "a modify before the add";
    ASSERT_NE(Notify(shell::kNimAdd, icon4, "Bytes received: 0 Bytes sent: 0"), 0);
    ASSERT_EQ(CountingIcon::live, 1);
    // Drops the calls that the add itself made, so that the counts below belong to the modifies
    // alone.
    CountingIcon::Reset();
    // Nothing differs from the add, so the request succeeds without touching the desktop.
    EXPECT_NE(Notify(shell::kNimModify, icon4, "Bytes received: 0 Bytes sent: 0"), 0);
    EXPECT_EQ(CountingIcon::setIcons, 0);
    EXPECT_EQ(CountingIcon::setToolTips, 0);
    EXPECT_NE(Notify(shell::kNimModify, icon4, "Bytes received: 5 Bytes sent: 0"), 0);
    EXPECT_EQ(CountingIcon::setIcons, 0);
    EXPECT_EQ(CountingIcon::setToolTips, 1);
    EXPECT_EQ(CountingIcon::last->tip.toStdString(), "Bytes received: 5 Bytes sent: 0");
    // Now the picture differs and the tip does not: setIcons goes from 0 to 1 and setToolTips
    // stays at the 1 of the request before.
    EXPECT_NE(Notify(shell::kNimModify, icon1, "Bytes received: 5 Bytes sent: 0"), 0);
    EXPECT_EQ(CountingIcon::setIcons, 1);
    EXPECT_EQ(CountingIcon::setToolTips, 1);
    EXPECT_EQ(Notify(shell::kNimModify, 12345, "x"), 0) << "an icon handle of no icon";
    // A delete succeeds without an icon handle or a tip. The one after it finds nothing left and
    // returns 0.
    EXPECT_NE(Notify(shell::kNimDelete, 0, ""), 0);
    EXPECT_EQ(CountingIcon::live, 0);
    EXPECT_EQ(Notify(shell::kNimDelete, 0, ""), 0) << "a second delete";
}

TEST_F(Toolkit, AnAddWithoutAnAreaWaitsForOne) {
    areaPresent = false;
    EXPECT_FALSE(toolkit.HasNotificationArea());
    // The add is accepted although there is no tray to show it in: the result is not 0, yet no
    // icon exists.
    ASSERT_NE(Notify(shell::kNimAdd, toolkit.ImageList1IconHandle(4), "first"), 0);
    EXPECT_EQ(CountingIcon::live, 0);
    // Changes only what is remembered. The icon made later must start with this tip and picture 2,
    // not with those of the add.
    Notify(shell::kNimModify, toolkit.ImageList1IconHandle(2), "second");
    areaPresent = true;
    Tray().PollForArea();
    ASSERT_EQ(CountingIcon::live, 1) << "the area appeared, the icon did not";
    EXPECT_EQ(CountingIcon::last->tip.toStdString(), "second");
    EXPECT_EQ(Tray().Picture(), 2);
}

TEST_F(Toolkit, TheIconFollowsTraysThatComeAndGoAndTheWindowStaysWithinReach) {
    using qm::qt::TrayKind;
    areaPresent = false;
    toolkit.Show();
    ASSERT_NE(Notify(shell::kNimAdd, toolkit.ImageList1IconHandle(4), "tip"), 0);
    // Minimized and hidden, the window can be reached only through the tray, which is the state
    // where losing the tray matters.
    toolkit.SetWindowState(qm::WindowState::Minimized);
    toolkit.Hide();
    SpinFor(100);
    struct Step {
        const char* what;
        bool sni, xembed;
        TrayKind kind;  // of the icon shown after the step
        int made;       // icons made so far
        bool visible;   // the window
    };
    // The steps build on each other. XEmbed makes icon 1; the watcher is preferred and replaces it
    // with icon 2; losing XEmbed then changes nothing. With both gone there is no icon, so the
    // window comes back. A new tray makes icon 3 but does not hide the window again.
    const Step steps[] = {
        {"an XEmbed tray comes", false, true, TrayKind::XEmbed, 1, false},
        {"a watcher joins it", true, true, TrayKind::StatusNotifier, 2, false},
        {"the XEmbed tray goes", true, false, TrayKind::StatusNotifier, 2, false},
        {"the watcher goes too", false, false, TrayKind::None, 2, true},
        {"an XEmbed tray comes again", false, true, TrayKind::XEmbed, 3, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        sniPresent = s.sni;
        areaPresent = s.xembed;
        Tray().PollForArea();
        SpinFor(100);
        EXPECT_EQ(Tray().Kind(), s.kind);
        EXPECT_EQ(kinds.size(), static_cast<std::size_t>(s.made));
        // Never more than one: a replaced icon must be gone once its successor is there.
        EXPECT_EQ(CountingIcon::live, s.kind == TrayKind::None ? 0 : 1);
        EXPECT_EQ(window->isVisible(), s.visible);
        EXPECT_EQ(toolkit.GetWindowState(), qm::WindowState::Minimized)
            << "back on screen, but not minimized";
    }
    EXPECT_EQ(kinds, (std::vector<TrayKind>{TrayKind::XEmbed, TrayKind::StatusNotifier,
                                            TrayKind::XEmbed}));
    // The tip was given once, with the add, and has to be carried over to the third icon.
    EXPECT_EQ(CountingIcon::last->tip.toStdString(), "tip");
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
}

TEST_F(Toolkit, TheTimerTicksOnlyAfterLoadAndWhileHidden) {
    // Runs the event loop inside the handler for 600 ms, so a timer already started would have the
    // chance to tick before Form_Load is done.
    form.inside["Form_Load"] = [] { SpinFor(600); };
    toolkit.Load();
    EXPECT_EQ(form.Count("Timer1_Timer"), 0) << "a tick inside Form_Load";
    EXPECT_FALSE(window->isVisible());
    // Two ticks, because a single one would not show that the timer repeats.
    EXPECT_TRUE(SpinUntil([&] { return form.Count("Timer1_Timer") >= 2; }))
        << "no ticks while hidden";
}

TEST_F(Toolkit, UnloadRaisesFormUnloadOnceAndStopsTheTimer) {
    toolkit.Load();
    toolkit.Show();
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    // The close event has already unloaded the form, so this second request must do nothing.
    toolkit.Unload();
    EXPECT_EQ(form.Count("Form_Unload"), 1);
    // Ticks up to the unload are allowed; only an increase after this point is wrong.
    const int ticks = form.Count("Timer1_Timer");
    SpinFor(500);
    EXPECT_EQ(form.Count("Timer1_Timer"), ticks) << "ticks after unload";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Toolkit, AnErrorInAHandlerIsReportedAndTheProgramGoesOn) {
    toolkit.ComboAddItem(u"lo");
    form.inside["Combo1_Click"] = [] { throw std::runtime_error("cannot read"); };
    // The exception must stay inside the toolkit: if it came out of this call, the test would end
    // here. The index was set before the click was raised and keeps its new value.
    toolkit.SetComboListIndex(0);
    EXPECT_EQ(qm::LastEventError(), "Combo1_Click: cannot read");
    EXPECT_EQ(toolkit.ComboListIndex(), 0);
}

TEST(Application, TakesAWaylandDisplayNativelyUnlessTheUserOrTheSessionSaysOtherwise) {
    struct Case {
        const char* name;
        const char* platform;     // QT_QPA_PLATFORM, null: unset
        const char* wayland;      // WAYLAND_DISPLAY
        const char* sessionType;  // XDG_SESSION_TYPE
        const char* chosen;
    };
    const Case cases[] = {
        {"a Wayland display", nullptr, "wayland-1", nullptr, "wayland;xcb"},
        {"a Wayland session", nullptr, "wayland-0", "wayland", "wayland;xcb"},
        {"the user's own platform", "xcb", "wayland-1", nullptr, ""},
        {"an X11 session with a stray Wayland display", nullptr, "wayland-1", "x11", ""},
        {"no Wayland display", nullptr, nullptr, "wayland", ""},
        {"an empty Wayland display", nullptr, "", nullptr, ""},
    };
    // A null QByteArray means that the variable was unset and an empty one that it was set to
    // nothing; the restore at the end relies on the difference.
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                qgetenv("XDG_SESSION_TYPE")};
    const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* values[] = {c.platform, c.wayland, c.sessionType};
        for (int i = 0; i < 3; ++i) {
            // Null removes the variable, while an empty string sets it, so the unset display and
            // the empty one are separate cases.
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(qm::qt::PreferredPlatform().toStdString(), c.chosen);
    }
    // The loop above uses only checks that do not end the test, so this is reached even after a
    // failed case.
    for (int i = 0; i < 3; ++i) {
        if (saved[i].isNull())
            unsetenv(names[i]);
        else
            setenv(names[i], saved[i].constData(), 1);
    }
}

TEST(Application, NeverLetsTheBusLookUpStartABusOfItsOwn) {
    QTemporaryDir withSocket, withoutSocket;
    ASSERT_TRUE(withSocket.isValid() && withoutSocket.isValid());
    const QByteArray socket = withSocket.filePath("bus").toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure was zeroed and one byte is held back, so the path always ends in a NUL.
    std::strncpy(addr.sun_path, socket.constData(), sizeof addr.sun_path - 1);
    // Binding is enough to create the socket file. Nothing listens on it, so the look-up must go
    // by the kind of the file and not by a connection.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    QFile plain(withoutSocket.filePath("bus"));  // a file of that name is no bus
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    struct Case {
        const char* name;
        const char* address;  // DBUS_SESSION_BUS_ADDRESS, null: unset
        QByteArray runtime;   // XDG_RUNTIME_DIR, empty: unset
        QByteArray handed;    // what Qt is given, empty: the address as it stands
    };
    // A set address goes before the runtime folder, and an empty one counts as unset. With neither
    // an address nor a socket, Qt gets an address with no transport D-Bus knows, so connecting
    // fails and no bus is started.
    const Case cases[] = {
        {"the session's own address", "unix:path=/run/user/1000/bus", {}, {}},
        {"the runtime socket", nullptr, withSocket.path().toLocal8Bit(), "unix:path=" + socket},
        {"an empty address and the runtime socket", "", withSocket.path().toLocal8Bit(),
         "unix:path=" + socket},
        {"a runtime folder without a socket", nullptr, withoutSocket.path().toLocal8Bit(),
         "disabled:"},
        {"no runtime folder", nullptr, {}, "disabled:"},
    };
    const QByteArray saved[] = {qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.address)
            setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.runtime.isEmpty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", c.runtime.constData(), 1);
        EXPECT_EQ(qm::qt::SessionBusAddress().toStdString(), c.handed.toStdString());
    }
    ::close(fd);
    const char* names[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    for (int i = 0; i < 2; ++i) {
        if (saved[i].isNull())
            unsetenv(names[i]);
        else
            setenv(names[i], saved[i].constData(), 1);
    }
}

}  // namespace
