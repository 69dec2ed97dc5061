// The window from its design, at the screen's real twips per pixel. Run once
// per screen of the table below, named by QM_SCREEN; each names the twips per
// pixel that the screen must report, so a setting that does not take effect fails.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>

#include "Artwork.h"
#include "CellFit.h"
#include "EventLoopSteps.h"
#include "FormWindow.h"
#include "InterfaceRows.h"
#include "QtToolkit.h"
#include "RecordingForm.h"
#include "Seams.h"
#include "TestScreens.h"
#include "TextCodec.h"
#include "TotalsLabel.h"

namespace {

using qm::qt::FormWindow;
using qm::qt::QtToolkit;
using qm::test::Screen;

// 96 dpi; 144 logical dpi without scaling (10 twips per pixel: the conversion
// itself at work); a 1.5 and a 2 device scale (15 twips per logical pixel,
// drawn with 1.5 or 2 device pixels each).
const Screen kScreens[] = {
    {"96dpi", 15, {{"QT_FONT_DPI", "96"}}},
    {"144dpi", 10, {{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_FONT_DPI", "144"}}},
    {"scale1.5", 15, {{"QT_SCALE_FACTOR", "1.5"}}},
    {"scale2", 15, {{"QT_SCALE_FACTOR", "2"}}},
};

struct ScreenSetting {
    const Screen* screen = qm::test::ApplyScreen(kScreens);
};

struct Place {
    const char* control;
    int left, top, width, height;
};

// The design table, in twips, relative to each control's container.
const Place kFixedPlaces[] = {
    {"cmdHide", 5160, 240, 1215, 375}, {"cmdExit", 5160, 720, 1215, 375},
    {"Frame1", 120, 120, 4935, 615},   {"Combo1", 120, 240, 4695, 315},
    {"Frame2", 120, 840, 4935, 5295},  {"lvInterfaceInfo", 120, 240, 4695, 4935},
    {"Frame3", 120, 6240, 4935, 855},  {"Image1", 240, 240, 480, 480},
};
// Labels that size themselves, and value labels that may grow to the right:
// their corner is the design's.
const Place kCornerPlaces[] = {
    {"Label1", 1800, 240, 1125, 195},
    {"Label2", 1800, 480, 825, 195},
    {"lblRecv", 3000, 240, 975, 255},
    {"lblSent", 3000, 480, 975, 255},
};

const char* const kRowValues[] = {"Intel(R) Ethernet Connection",
                                  "2",
                                  "Ethernet",
                                  "1500",
                                  "1 000 000 000",
                                  "52-54-00-12-34-56",
                                  "Up",
                                  "Operational",
                                  "12/31/2024 11:59:59 PM",
                                  "4 294 967 295",
                                  "1 234 567",
                                  "89",
                                  "0",
                                  "0",
                                  "0",
                                  "3 456 789 012",
                                  "2 345 678",
                                  "12",
                                  "0",
                                  "0",
                                  "0"};

class WindowDesign : public ::testing::Test {
  protected:
    void SetUp() override {
        toolkit.Create(form);
        window = toolkit.Window();
        tpp = toolkit.TwipsPerPixelX();
        toolkit.AddColumn(u"Parameter", 3000);
        toolkit.AddColumn(u"Value", 1600);
        for (const auto& row : qm::kInterfaceRows) toolkit.AddRow(std::u16string(row.label));
        int row = 1;
        for (const char* value : kRowValues)
            toolkit.ListItems().SetSubItem(row++, qm::ToU16(value));
        toolkit.ComboAddItem(u"Intel(R) Ethernet Connection");
        toolkit.SetComboListIndexQuietly(0);
        toolkit.SetCaption(qm::Label::lblRecv, u"4 294 967 295");
        toolkit.SetCaption(qm::Label::lblSent, u"3 456 789 012");
        toolkit.SetImage1Picture(4);
        toolkit.Show();
    }

    QWidget* Control(const char* name) const {
        return name == std::string("frmInterfaces") ? window : window->findChild<QWidget*>(name);
    }

    // The value back in twips, to compare with the design within one pixel.
    double Twips(int pixels) const { return pixels * tpp; }

    ScreenSetting screen;
    qm::test::RecordingForm form;
    QtToolkit toolkit;
    FormWindow* window = nullptr;
    double tpp = 0;
};

TEST_F(WindowDesign, ScreenReportsTheExpectedTwipsPerPixel) {
    ASSERT_NE(screen.screen, nullptr) << "QM_SCREEN names none of the screens";
    EXPECT_DOUBLE_EQ(tpp, screen.screen->twipsPerPixel);
}

TEST_F(WindowDesign, ClientAreaIs6480By7245Twips) {
    EXPECT_NEAR(Twips(window->width()), 6480, tpp);
    EXPECT_NEAR(Twips(window->height()), 7245, tpp);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window must not resize";
}

TEST_F(WindowDesign, ControlsSitWhereTheDesignPutsThem) {
    for (const Place& p : kFixedPlaces) {
        SCOPED_TRACE(p.control);
        QWidget* w = Control(p.control);
        ASSERT_NE(w, nullptr) << "no control named " << p.control;
        EXPECT_NEAR(Twips(w->x()), p.left, tpp);
        EXPECT_NEAR(Twips(w->y()), p.top, tpp);
        EXPECT_NEAR(Twips(w->width()), p.width, tpp);
        EXPECT_NEAR(Twips(w->height()), p.height, tpp);
    }
}

TEST_F(WindowDesign, LabelsStartAtTheirDesignCornerAndShowTheirWholeCaption) {
    for (const Place& p : kCornerPlaces) {
        SCOPED_TRACE(p.control);
        auto* label = qobject_cast<QLabel*>(Control(p.control));
        ASSERT_NE(label, nullptr) << "no label named " << p.control;
        EXPECT_NEAR(Twips(label->x()), p.left, tpp);
        EXPECT_NEAR(Twips(label->y()), p.top, tpp);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << "caption clipped: " << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), label->parentWidget()->width())
            << "runs out of its frame";
    }
}

// The totals change on every refresh; a label must always be as wide as its
// caption asks (within the design's width and its frame), whether the
// counter grew, shrank, or kept its width with other digits.
TEST_F(WindowDesign, ATotalsLabelFollowsItsCounterAsItGrowsAndShrinks) {
    for (const auto which : {qm::Label::lblRecv, qm::Label::lblSent}) {
        auto* label =
            qobject_cast<QLabel*>(Control(which == qm::Label::lblRecv ? "lblRecv" : "lblSent"));
        ASSERT_NE(label, nullptr);
        toolkit.SetCaption(which, u"0");
        const int design = label->width();
        toolkit.SetCaption(which, std::u16string(60, u'8'));
        const int room = label->width();
        ASSERT_GT(room, design);
        std::vector<std::u16string> captions;
        for (int length = 1; length <= 24; ++length) {
            for (char16_t first : {u'1', u'9'}) {
                std::u16string text;
                for (int i = 0; i < length; ++i) {
                    if (i > 0 && (length - i) % 3 == 0) text += u' ';
                    text += i == 0 ? first : static_cast<char16_t>(u'0' + (i * 7) % 10);
                }
                captions.push_back(text);
            }
        }
        const std::vector<std::u16string> growing = captions;
        captions.insert(captions.end(), growing.rbegin(), growing.rend());
        captions.push_back(u"12.345.678");
        captions.push_back(u"12,345,678");
        for (const auto& caption : captions) {
            SCOPED_TRACE(QString::fromStdU16String(caption).toStdString());
            toolkit.SetCaption(which, caption);
            EXPECT_EQ(label->width(), std::max(design, std::min(label->sizeHint().width(), room)));
        }
    }
}

TEST_F(WindowDesign, CaptionsAndFontsFollowTheDesign) {
    EXPECT_EQ(window->windowTitle().toStdString(), "Network Interfaces Information");
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    struct Caption {
        const char* control;
        const char* text;
        bool bold;
    };
    const Caption captions[] = {
        {"Frame1", "&Select Interface", true}, {"Frame2", "Interface Information", true},
        {"Frame3", "Traffic Summary", true},   {"cmdHide", "&Hide", false},
        {"cmdExit", "E&xit", false},           {"Label1", "Bytes received:", false},
        {"Label2", "Bytes sent:", false},
    };
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.control);
        QWidget* w = Control(c.control);
        ASSERT_NE(w, nullptr);
        QString text;
        if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_EQ(w->font().bold(), c.bold);
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 8.25);
    }
    EXPECT_FALSE(Control("lvInterfaceInfo")->font().bold()) << "a frame's bold reached its list";
}

TEST_F(WindowDesign, FrameTitleAccessKeyMovesTheFocusIntoItsFrame) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->lvInterfaceInfo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window->lvInterfaceInfo);
    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->Combo1) << "Alt+S of \"&Select Interface\"";
}

// A style sheet anywhere above a control makes it paint through the slower
// style-sheet style.
TEST_F(WindowDesign, NoControlPaintsThroughAStyleSheet) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        SCOPED_TRACE(w->objectName().toStdString() + " " + w->metaObject()->className());
        EXPECT_TRUE(w->styleSheet().isEmpty());
        EXPECT_FALSE(w->style()->inherits("QStyleSheetStyle"));
    }
}

TEST_F(WindowDesign, ListIsAReportWithVisibleHeadersAndTwipsWideColumns) {
    auto* list = qobject_cast<QTreeWidget*>(Control("lvInterfaceInfo"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->rootIsDecorated());
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_FALSE(list->isSortingEnabled());
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Parameter");
    EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Value");
    EXPECT_NEAR(Twips(list->columnWidth(0)), 3000, tpp);
    EXPECT_NEAR(Twips(list->columnWidth(1)), 1600, tpp);
    auto* combo = qobject_cast<QComboBox*>(Control("Combo1"));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
}

// The list draws its cells' text itself; they must look as the style draws them:
// plain, elided, on a selected row, with the focus, and disabled.
TEST_F(WindowDesign, ListCellsLookAsTheStyleDrawsThem) {
    QTreeWidget* list = window->lvInterfaceInfo;
    auto* own = list->itemDelegate();
    QStyledItemDelegate styles;
    const auto both = [&] {
        list->setItemDelegate(&styles);
        const QImage expected = list->viewport()->grab().toImage();
        list->setItemDelegate(own);
        return std::pair{list->viewport()->grab().toImage(), expected};
    };
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        const auto [drawn, expected] = both();
        EXPECT_FALSE(drawn.isNull());
        EXPECT_TRUE(drawn == expected);
    };
    check("plain");
    list->setCurrentItem(list->topLevelItem(9));
    check("selected");
    list->setFocus();
    check("focus");
    list->setEnabled(false);
    check("disabled");
}

// Five times a second a few counters change: the list repaints those cells
// alone, and each shows its new text as the style would draw it.
TEST_F(WindowDesign, AChangedCellIsRepaintedAloneAndShowsItsNewText) {
    auto* list = window->lvInterfaceInfo;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* own = list->itemDelegate();
    QStyledItemDelegate styles;
    // Every step also changes the MTU, so that each ends in one paint to wait for.
    int mtu = 1500;
    const auto paintedOnce = [&] {
        toolkit.ListItems().SetSubItem(4, qm::ToU16(std::to_string(++mtu)));
        const long paints = list->PaintEvents();
        EXPECT_TRUE(qm::test::SpinUntil([&] { return list->PaintEvents() > paints; }));
    };
    const auto asTheStyleDraws = [&] {
        list->setItemDelegate(&styles);
        const QImage expected = list->viewport()->grab().toImage();
        list->setItemDelegate(own);
        // A new delegate repaints the whole list: not the steps' work.
        paintedOnce();
        return expected;
    };
    struct Step {
        const char* what;
        std::vector<std::pair<int, const char*>> cells;  // row, text
        long painted;  // cells drawn by the list itself, the MTU's too
        long swapped;  // of them, drawn from the glyphs before with new digits
    };
    const std::string wide(60, 'W');
    // A counter just too wide for the design's font: narrowed, it fits.
    std::string narrowed = "4 294 967 295";
    const int room = qm::qt::CellTextRoom(*list, 1);
    while (QFontMetricsF(list->font()).horizontalAdvance(QString::fromStdString(narrowed)) <= room)
        narrowed.insert(0, "9");
    const Step kSteps[] = {
        {"one counter", {{10, "4 294 967 294"}}, 2, 0},
        {"two counters", {{11, "1 234 568"}, {17, "2 345 679"}}, 3, 1},
        {"the same texts again", {{10, "4 294 967 294"}, {11, "1 234 568"}}, 1, 1},
        {"a counter one digit longer", {{16, "13 456 789 012"}}, 2, 1},
        {"a counter narrowed to fit", {{16, narrowed.c_str()}}, 2, 1},
        // Elided by the style: the list leaves that paint to it.
        {"a text too wide even narrowed", {{12, wide.c_str()}}, 0, 0},
        {"back to a counter", {{12, "90"}}, 2, 1},
        {"its digits only", {{12, "17"}, {11, "1 234 569"}}, 3, 3},
    };
    asTheStyleDraws();
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        const long before = list->CellsPainted();
        const long swapsBefore = list->DigitSwaps();
        for (const auto& [row, text] : step.cells)
            toolkit.ListItems().SetSubItem(row, qm::ToU16(text));
        paintedOnce();
        EXPECT_EQ(list->CellsPainted() - before, step.painted);
        EXPECT_EQ(list->DigitSwaps() - swapsBefore, step.swapped);
        for (const auto& [row, text] : step.cells)
            EXPECT_EQ(list->topLevelItem(row - 1)->text(1).toStdString(), text);
        // What the screen shows now, repainted in parts, against the style
        // drawing the whole list.
        const QRect place(list->viewport()->mapTo(window, QPoint(0, 0)), list->viewport()->size());
        const QImage whole = window->screen()->grabWindow(window->winId()).toImage();
        const qreal ratio = whole.width() / qreal(window->width());
        const QImage shown = whole.copy(
            QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio).toAlignedRect());
        const QImage wholeList = list->viewport()->grab().toImage();
        const QImage expected = asTheStyleDraws();
        // The offscreen screen grabs in logical pixels.
        if (ratio == list->viewport()->devicePixelRatioF()) {
            EXPECT_TRUE(shown.convertToFormat(expected.format()) == expected);
        }
        EXPECT_TRUE(wholeList == expected);
        // At every device scale: the step's cells wiped and drawn again by the
        // list alone, over the style's drawing of the rest.
        QRegion cells;
        for (const auto& [row, text] : step.cells) {
            const QRect line = list->visualItemRect(list->topLevelItem(row - 1));
            cells += QRect(list->columnViewportPosition(1), line.y(), list->columnWidth(1),
                           line.height());
        }
        QImage canvas = expected.copy();
        {
            QPainter wipe(&canvas);
            for (const QRect& r : cells) wipe.fillRect(r, Qt::magenta);
        }
        list->viewport()->render(&canvas, cells.boundingRect().topLeft(), cells,
                                 QWidget::DrawWindowBackground);
        EXPECT_TRUE(canvas == expected);
    }
    EXPECT_LT(list->topLevelItem(15)->font(1).stretch(), list->font().stretch());
    EXPECT_EQ(list->topLevelItem(15)->toolTip(1), QString());
    // The screen after the steps, and the style's drawing of the same list.
    const QString dir = QM_SCREENSHOT_DIR;
    QDir().mkpath(dir);
    window->screen()
        ->grabWindow(window->winId())
        .save(QString("%1/list-repainted-%2.png").arg(dir, screen.screen->name));
    list->setItemDelegate(&styles);
    window->grab().save(QString("%1/list-styled-%2.png").arg(dir, screen.screen->name));
    list->setItemDelegate(own);
}

// The totals change five times a second: a total of the same width draws the
// glyphs it had with its new digits, and looks as a label draws its caption.
TEST_F(WindowDesign, ATotalLooksAsALabelDrawsItWhetherItsDigitsOrItsWidthChanged) {
    auto* label = static_cast<qm::qt::TotalsLabel*>(window->lblRecv);
    QLabel reference(label->parentWidget());
    reference.setTextFormat(Qt::PlainText);
    reference.setFont(label->font());
    reference.setAlignment(label->alignment());
    reference.setAutoFillBackground(true);
    reference.show();
    struct Case {
        const char16_t* caption;
        bool swapped;  // drawn from the glyphs of the caption before
    };
    const Case kCases[] = {
        {u"4 294 967 295", false},
        {u"4 294 967 296", true},
        {u"4 294 967 999", true},
        {u"14 294 967 296", false},
        {u"98 765 432 101", false},
        {u"12.345.678", false},
        {u"12,345,678", false},
        {u"0", false},
        {u"7", true},
        {u"9 999 999 999", false},
        {u"1 234 567 890", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
        toolkit.SetCaption(qm::Label::lblRecv, c.caption);
        reference.setText(label->text());
        reference.setGeometry(label->geometry());
        const long paints = label->OwnPaints();
        const long swaps = label->DigitSwaps();
        const QImage drawn = label->grab().toImage();
        EXPECT_EQ(label->OwnPaints() - paints, 1);
        EXPECT_EQ(label->DigitSwaps() - swaps, c.swapped ? 1 : 0);
        EXPECT_TRUE(drawn == reference.grab().toImage());
    }
}

TEST_F(WindowDesign, ActivityPictureShowsOnlyTheArtsOwnColours) {
    auto* image = qobject_cast<QLabel*>(Control("Image1"));
    ASSERT_NE(image, nullptr);
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.width(), std::lround(image->width() * image->devicePixelRatioF()));

    // The art's opaque colours, and the frame behind its transparent ones.
    QSet<QRgb> allowed{image->palette().color(QPalette::Window).rgb()};
    const QImage art =
        qm::qt::Artwork().Picture(4).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            if (qAlpha(art.pixel(x, y)) == 255) allowed.insert(art.pixel(x, y) | 0xFF000000u);

    QSet<QRgb> seen;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) seen.insert(shown.pixel(x, y) | 0xFF000000u);
    QStringList strays;
    for (QRgb c : seen)
        if (!allowed.contains(c)) strays << QString::number(c & 0xFFFFFFu, 16);
    EXPECT_TRUE(strays.isEmpty()) << seen.size() << " colours, " << strays.size()
                                  << " not the art's: " << strays.mid(0, 8).join(' ').toStdString();
    EXPECT_EQ(seen.size(), allowed.size());
    const QString dir = QM_SCREENSHOT_DIR;
    QDir().mkpath(dir);
    image->grab().save(QString("%1/picture-%2.png").arg(dir, screen.screen->name));
}

TEST_F(WindowDesign, ScreenshotIsSaved) {
    ASSERT_NE(screen.screen, nullptr);
    const QString dir = QM_SCREENSHOT_DIR;
    QDir().mkpath(dir);
    const QPixmap shot = window->grab();
    EXPECT_EQ(shot.width(), std::lround(window->width() * shot.devicePixelRatio()));
    const QString path = QString("%1/window-%2.png").arg(dir, screen.screen->name);
    EXPECT_TRUE(shot.save(path)) << "cannot write " << path.toStdString();
}

}  // namespace
