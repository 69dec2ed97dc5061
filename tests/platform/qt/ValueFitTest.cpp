// The window's values against the room its list gives them, in the locale and
// on the screen that the environment names (LC_ALL, QM_SCREEN): every cell
// shows its whole text, narrowed as far as the design allows, or carries the
// whole text in its tooltip.
#include <algorithm>
#include <clocale>
#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>

#include "CellFit.h"
#include "FakeIfTableSource.h"
#include "FormWindow.h"
#include "InterfaceRows.h"
#include "PosixPlatform.h"
#include "QtToolkit.h"
#include "TableRows.h"
#include "TestScreens.h"
#include "frmInterfaces.h"

namespace {

using qm::qt::FormWindow;
using qm::qt::QtToolkit;
using qm::test::Screen;

// The second field is the twips per pixel the screen must report: 1440 twips to the inch give 15
// at 96 dpi and 7.5 at 192. A scale factor of 2 leaves the logical dpi alone, so that row still
// expects 15. Zero means no exact value is known beforehand, and SetUp checks bounds instead.
const Screen kScreens[] = {
    {"96dpi", 15, {{"QT_FONT_DPI", "96"}}},
    {"192dpi", 7.5, {{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_FONT_DPI", "192"}}},
    {"scale2", 15, {{"QT_SCALE_FACTOR", "2"}}},
    // 864 x 966 pixels of design on a screen 768 high: laid out smaller.
    {"192dpi-1024x768", 0, {{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_FONT_DPI", "192"}}, 1024, 768},
};

struct ScreenSetting {
    const Screen* screen = qm::test::ApplyScreen(kScreens);
};

// 22 December 2026, 16:02:03 UTC: two-digit day, month and hour, and an
// afternoon for the locales that write one.
constexpr double kBoot = 1797955323.0;

// The widest value of every row.
qm::fake::Row WidestRow() {
    qm::fake::Row r;
    r.name = u"wlx001122334455";
    r.index = 4294967295u;
    r.type = 9;  // "TokenRing"
    r.mtu = 4294967295u;
    r.speed = 4294967295u;
    r.physAddr = {0x80, 0x00, 0x00, 0x48, 0xFE, 0x80, 0x00, 0x00};
    r.adminStatus = 3;  // "Testing"
    r.operStatus = 0;   // "Non operational"
    r.lastChange = 0;
    // The two octet totals are assigned after this call so that their own value stands.
    qm::test::SetCounters(r, 4294967295u);
    r.inOctets = r.outOctets = 3888888888u;
    r.index = 7;
    r.descr = "wlx001122334455: Intel Corporation Wi-Fi 6 AX201";
    return r;
}

// Each test starts from a loaded window whose rows hold the widest values; the tests then read the
// cells, or change them through toolkit.ListItems(), whose rows count from one while topLevelItem
// counts from zero.
class ValueFit : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use
        // screen.screen, window and list without checking them again.
        ASSERT_NE(screen.screen, nullptr) << "QM_SCREEN names none of the screens";
        // The boot time and the row have to be in the source before Load, after which the list is
        // expected to be filled.
        source->bootTime = kBoot;
        source->Serve({WidestRow()});
        form = std::make_unique<qm::frmInterfaces>(toolkit, qm::Seams{source, nullptr, nullptr},
                                                   qm::posix::MakeDateTimeText());
        toolkit.Create(*form);
        toolkit.Load();
        window = toolkit.Window();
        list = window->lvInterfaceInfo;
        ASSERT_EQ(list->topLevelItemCount(), qm::kRowCount);
        // With a known value the match must be exact, so a setting that did not take effect fails
        // here. The small screen has only bounds: more twips per pixel than 192 dpi alone would
        // give, and a window shorter than the screen.
        if (screen.screen->twipsPerPixel > 0) {
            ASSERT_DOUBLE_EQ(toolkit.TwipsPerPixelX(), screen.screen->twipsPerPixel);
        } else {
            EXPECT_GT(toolkit.TwipsPerPixelX(), qm::design::kTwipsPerInch / 192);
            EXPECT_LT(window->height(), screen.screen->height);
        }
    }

    // The width a cell's text has: the column less the item view's margins.
    int Room(int column) const {
        // Qt's item views keep the focus frame margin plus one pixel free on either side of the
        // text. With a margin of 2, a column of 100 pixels leaves 100 - 2 * (2 + 1) = 94.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
        return list->columnWidth(column) - 2 * (margin + 1);
    }

    std::string Locale() const {
        // A null second argument only asks for the locale in force and changes nothing.
        const char* name = std::setlocale(LC_TIME, nullptr);
        return name ? name : "C";
    }

    // Members are constructed in the order they are declared, so ApplyScreen runs before the
    // toolkit is built. Keep this one first: Qt reads its dpi and scale variables when the
    // application starts.
    ScreenSetting screen;
    std::shared_ptr<qm::fake::FakeIfTableSource> source =
        std::make_shared<qm::fake::FakeIfTableSource>();
    QtToolkit toolkit;
    std::unique_ptr<qm::frmInterfaces> form;
    FormWindow* window = nullptr;
    QTreeWidget* list = nullptr;
};

TEST_F(ValueFit, EveryCellShowsItsWholeTextOrCarriesItInItsTooltip) {
    int tipped = 0;
    for (int row = 0; row < qm::kRowCount; ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE("row " + std::to_string(row + 1) + " column " +
                         std::to_string(column + 1));
            const QString text = item->text(column);
            ASSERT_FALSE(text.isEmpty());
            const QFont font = item->font(column);
            // Fractional, as the view measures before it elides.
            const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
            EXPECT_GE(font.stretch(), qm::qt::kCellMinimumStretch);
            EXPECT_LE(font.stretch(), list->font().stretch());
            // Narrowing may touch the stretch alone; a smaller point size would also make the text
            // fit, but is not allowed.
            EXPECT_DOUBLE_EQ(font.pointSizeF(), list->font().pointSizeF());
            // The limit is inclusive: a text exactly as wide as the room counts as fitting and
            // must have no tooltip.
            if (advance <= Room(column)) {
                EXPECT_EQ(item->toolTip(column), QString()) << text.toStdString();
                continue;
            }
            // Cut: only when the narrowest allowed font cannot fit it either.
            ++tipped;
            EXPECT_EQ(item->toolTip(column), text);
            QFont narrowest = font;
            narrowest.setStretch(qm::qt::kCellMinimumStretch);
            // Without this check, a cell that gave up at a wider stretch and fell back on its
            // tooltip would pass.
            EXPECT_GT(QFontMetricsF(narrowest).horizontalAdvance(text), Room(column))
                << text.toStdString() << " would fit narrower";
        }
    }
    // The count is reported and not asserted, as it depends on the locale and the screen.
    std::printf("%s %s: %d cell(s) with a tooltip\n", Locale().c_str(), screen.screen->name,
                tipped);
    toolkit.Show();
    const QString dir = QM_SCREENSHOT_DIR;
    QDir().mkpath(dir);
    window->grab().save(QString("%1/values-%2-%3.png")
                            .arg(dir, QString::fromStdString(Locale()), screen.screen->name));
}

TEST_F(ValueFit, ACellThatFitsAgainLosesItsTooltipAndItsNarrowing) {
    const QTreeWidgetItem* item = list->topLevelItem(8);
    const std::u16string longest(80, u'W');
    // Eighty of these are too wide even at the minimum stretch, so the cell must hold both the
    // tooltip and the narrowest font. The short text set next has to undo both, or the cell would
    // keep a stale tooltip and a narrowed "0".
    toolkit.ListItems().SetSubItem(9, longest);
    EXPECT_EQ(item->toolTip(1).toStdU16String(), longest);
    EXPECT_EQ(item->font(1).stretch(), qm::qt::kCellMinimumStretch);
    toolkit.ListItems().SetSubItem(9, u"0");
    EXPECT_EQ(item->text(1), QStringLiteral("0"));
    EXPECT_EQ(item->toolTip(1), QString());
    EXPECT_EQ(item->font(1).stretch(), list->font().stretch());
}

// Counters are the texts that change on every refresh; their fit must be the
// one Qt's own measure gives, on both sides of the room, whatever the
// locale's digit grouping.
TEST_F(ValueFit, ACounterFitsExactlyWhereQtsOwnMeasureSaysItDoes) {
    const QTreeWidgetItem* item = list->topLevelItem(9);
    const QFont full = list->font();
    int fitting = 0, cut = 0;
    // The empty separator stands for a locale that does not group its digits.
    for (const char16_t* separator : {u" ", u".", u",", u"'", u"\u00a0", u"\u202f", u""}) {
        for (const char16_t* digits : {u"9876543210", u"1111111111", u"4404040404"}) {
            for (int length = 1; length <= 30; ++length) {
                std::u16string text;
                for (int i = 0; i < length; ++i) {
                    // A separator goes before digit i when a multiple of three digits is still to
                    // come. For length 7 that is at i = 1 (6 left) and i = 4 (3 left), giving "9
                    // 876 543" from the first digit string. Past ten digits the string starts
                    // over.
                    if (i > 0 && (length - i) % 3 == 0) text += separator;
                    text += digits[i % 10];
                }
                SCOPED_TRACE(QString::fromStdU16String(text).toStdString());
                toolkit.ListItems().SetSubItem(10, text);
                const bool fits = QFontMetricsF(full).horizontalAdvance(
                                      QString::fromStdU16String(text)) <= Room(1);
                // The cell keeps the full stretch exactly when Qt's measure fits, so narrowing
                // that starts one text too early or too late fails.
                EXPECT_EQ(item->font(1).stretch() == full.stretch(), fits);
                if (fits) {
                    ++fitting;
                    EXPECT_EQ(item->toolTip(1), QString());
                } else {
                    // The tooltip is not checked here, because a text too wide for the full font
                    // may still fit once narrowed.
                    ++cut;
                }
            }
        }
    }
    // Both counts must be above zero, or the lengths tried would have stayed on one side of the
    // room and proved only half of the rule.
    EXPECT_GT(fitting, 0);
    EXPECT_GT(cut, 0);
}

TEST_F(ValueFit, RowNineShowsTheLocalesDateTimeAndItsTooltipShowsIt) {
    QTreeWidgetItem* item = list->topLevelItem(8);
    // The row's last change is 0, so the moment shown is the boot time itself.
    const std::u16string expected =
        qm::posix::MakeDateTimeText()->Text(qm::OleDateFromUnixLocal(kBoot));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(item->text(1).toStdU16String(), expected);

    toolkit.Show();
    // Pending show and layout events are handled first, so that the rectangles read next are those
    // of the shown list.
    QCoreApplication::processEvents();
    const QRect cell = list->visualItemRect(item);
    // visualItemRect spans all columns of the row, so the value cell takes its left edge and width
    // from the header and the column.
    const QRect valueCell(list->header()->sectionPosition(1), cell.top(), list->columnWidth(1),
                          cell.height());

    // The tooltip as the view raises it over the cell.
    QHelpEvent help(QEvent::ToolTip, valueCell.center(),
                    list->viewport()->mapToGlobal(valueCell.center()));
    // sendEvent returns only after the view has handled the event, so the tooltip's state can be
    // checked straight away.
    QApplication::sendEvent(list->viewport(), &help);
    const bool tipped = !item->toolTip(1).isEmpty();
    EXPECT_EQ(QToolTip::isVisible(), tipped);
    if (tipped) {
        EXPECT_EQ(QToolTip::text(), item->toolTip(1));
    }

    // The row, and below it the tooltip where there is one.
    QPixmap rowShot =
        list->viewport()->grab(QRect(0, cell.top(), list->viewport()->width(), cell.height()));
    QPixmap tipShot;
    // Qt's tooltip window is a private class, so it can only be recognised by its class name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) tipShot = w->grab();
    // The ratio is read before it is reset to 1 below. tipLeft is in device pixels: a cell
    // starting at 200 on a screen of ratio 2 gives 400.
    const qreal dpr = rowShot.devicePixelRatio();
    const int tipLeft = static_cast<int>(valueCell.left() * dpr);
    // The picture is wide enough for the row and for the tooltip's right edge, with a gap of 4
    // pixels between them; without a tooltip it is just the row.
    QPixmap shot(std::max(rowShot.width(), tipShot.isNull() ? 0 : tipLeft + tipShot.width()),
                 rowShot.height() + (tipShot.isNull() ? 0 : tipShot.height() + 4));
    shot.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is saved.
        QPainter p(&shot);
        // At ratio 1 the grab is drawn pixel for pixel; with its own ratio of 2 it would come out
        // at half the size the picture was laid out for.
        rowShot.setDevicePixelRatio(1);
        p.drawPixmap(0, 0, rowShot);
        if (!tipShot.isNull()) {
            tipShot.setDevicePixelRatio(1);
            p.drawPixmap(tipLeft, rowShot.height() + 4, tipShot);
        }
    }
    const QString dir = QM_SCREENSHOT_DIR;
    QDir().mkpath(dir);
    const QString path = QString("%1/row9-%2-%3.png")
                             .arg(dir, QString::fromStdString(Locale()), screen.screen->name);
    EXPECT_TRUE(shot.save(path)) << "cannot write " << path.toStdString();
    QToolTip::hideText();
}

}  // namespace

namespace {

// A counter keeps its width class while only its digits change: it is
// measured once per class, and every answer is Qt's own measure.
TEST_F(ValueFit, ACounterIsMeasuredOncePerWidthClassAndAlwaysAsQtMeasuresIt) {
    struct Case {
        const char16_t* text;
        bool measured;
    };
    // The order of the rows matters, since one CellWidths serves them all: "1 234 567" is measured
    // the first time and remembered when it returns after a longer counter. Other separators make
    // a new class, while "Up" and the date texts are measured at every call.
    const Case kCases[] = {
        {u"1 234 567", true},
        {u"1 234 568", false},
        {u"9 000 001", false},
        {u"12 345 678", true},
        {u"1 234 567", false},
        {u"1.234.567", true},
        {u"7.654.321", false},
        {u"Up", true},
        {u"Up", true},
        {u"12/31/2024 11:59:59 PM", true},
        {u"01/01/2025 00:00:00 AM", true},
        {u"", true},
        {u"52-54-00-12-34-56", true},
        {u"52-54-00-12-34-57", false},
    };
    qm::qt::CellWidths widths;
    const QFont font = list->font();
    for (const Case& c : kCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // Measured() is a running count, so each case compares it before and after its own call.
        const long before = widths.Measured();
        EXPECT_EQ(widths.Advance(font, text), QFontMetricsF(font).horizontalAdvance(text));
        EXPECT_EQ(widths.Measured() - before, c.measured ? 1 : 0);
    }
    // Another font is a new start.
    QFont narrowed = font;
    narrowed.setStretch(qm::qt::kCellMinimumStretch);
    const long before = widths.Measured();
    // This text was already measured in the full font; an answer kept from there would be too wide
    // for the narrowed one.
    EXPECT_EQ(widths.Advance(narrowed, QStringLiteral("1 234 567")),
              QFontMetricsF(narrowed).horizontalAdvance(QStringLiteral("1 234 567")));
    EXPECT_EQ(widths.Measured() - before, 1);
}

}  // namespace
