#include "FormWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include "Artwork.h"

namespace qm::qt {

using namespace design;

QFont DesignFont(bool bold, double twipsPerPixel, double scale) {
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setPointSizeF(kFontPoints * scale);
    // The design's self-sizing "Bytes received:" records how wide the design's
    // font set it. Most desktop sans faces run wider; they are narrowed until
    // that caption fits again, so that every caption keeps its design place.
    const double room = kLabel1.width / twipsPerPixel;
    const QString caption = QStringLiteral("Bytes received:");
    for (int stretch = 100; stretch > kMinimumStretch; --stretch) {
        font.setStretch(stretch);
        if (QFontMetricsF(font).horizontalAdvance(caption) <= room) break;
    }
    font.setBold(bold);
    return font;
}

namespace {

// The margin the item delegate leaves on either side of a cell's text.
int CellTextMargin(const QStyle* style, const QWidget* widget) {
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

// Draws a plain one-line cell with a single layout of its text. The style lays
// the same text out three times more on every repaint of a changed cell: twice
// to place it, once to find whether it needs eliding.
class CellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        // Icons, check boxes, wrapping, several lines and the focus frame go the
        // style's own way.
        const auto others = QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
        const bool plain = !(cell.features & others) && !(cell.state & QStyle::State_HasFocus) &&
                           !(cell.state & QStyle::State_Editing) && !cell.text.isEmpty() &&
                           !cell.text.contains(u'\n') && !cell.text.contains(QChar::LineSeparator);
        if (!plain) {
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            return;
        }

        // The text's room and line as the style gives them.
        const int margin = CellTextMargin(style, widget);
        const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(cell.direction);
        textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
        QTextLayout layout(cell.text, cell.font);
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(room.width());
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        if (line.naturalTextWidth() > room.width()) {
            // The style elides it.
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            return;
        }

        // The background, selection and hover without the text.
        QStyleOptionViewItem background = cell;
        background.text.clear();
        background.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        QPalette::ColorGroup group =
            cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QPalette::ColorRole role =
            cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                                 layout.boundingRect().size().toSize(), room);
        painter->save();
        painter->setClipRect(cell.rect);
        painter->setPen(cell.palette.color(group, role));
        layout.draw(painter, QPointF(room.x(), placed.top()));
        painter->restore();
    }
};

}  // namespace

DesignFrame::DesignFrame(const QString& title, int titleLeft, int titlePadding, QWidget* parent)
    : QGroupBox(title, parent), m_titleLeft(titleLeft), m_titlePadding(titlePadding) {}

void DesignFrame::paintEvent(QPaintEvent*) {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QPainter painter(this);
    // The title's room as a style sheet gave it, so that the title keeps its
    // place: the wider of the text measured with its access key's mark, and
    // without the mark but with a space after it.
    const QFontMetrics metrics(font());
    const int shown = metrics.size(Qt::TextShowMnemonic, option.text + u' ').width();
    const QRect label(m_titleLeft + m_titlePadding, 0,
                      std::max(metrics.horizontalAdvance(option.text), shown), metrics.height());
    const QRect titleBox = label.adjusted(-m_titlePadding, 0, m_titlePadding, 0);

    // The line runs through the middle of the title, as the design's places of
    // the frames' contents assume, and stops either side of it.
    const QRectF line = QRectF(rect()).adjusted(0, metrics.height() / 2, 0, 0);
    painter.setClipRegion(QRegion(rect()) - titleBox);
    // Antialiased, so that a line of one pixel at a fractional scale covers
    // one and a half device pixels rather than two.
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor mid = option.palette.color(QPalette::Mid);
    painter.fillRect(QRectF(line.left(), line.top(), line.width(), 1), mid);
    painter.fillRect(QRectF(line.left(), line.bottom() - 1, line.width(), 1), mid);
    painter.fillRect(QRectF(line.left(), line.top(), 1, line.height()), mid);
    painter.fillRect(QRectF(line.right() - 1, line.top(), 1, line.height()), mid);
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);

    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    QPalette palette = option.palette;
    palette.setColor(QPalette::WindowText, option.textColor);
    style()->drawItemText(&painter, label, flags, palette, isEnabled(), option.text,
                          QPalette::WindowText);
}

bool DropDownList::PopupOpen() const {
    // A popup that Qt closed on its own (the window lost focus) counts as closed.
    return m_open && view()->isVisible();
}

void DropDownList::showPopup() {
    m_open = true;
    QComboBox::showPopup();
}

void DropDownList::hidePopup() {
    // Closed from here on: a pick is reported after the list hides.
    m_open = false;
    QComboBox::hidePopup();
}

int CellTextRoom(const QTreeWidget& tree, int column) {
    return tree.columnWidth(column) - 2 * CellTextMargin(tree.style(), &tree);
}

void SetFittedText(QTreeWidgetItem& item, int column, const QString& text) {
    item.setText(column, text);
    const QTreeWidget* tree = item.treeWidget();
    if (tree == nullptr) return;
    const int room = CellTextRoom(*tree, column);
    QFont font = tree->font();
    const int full = font.stretch() > 0 ? font.stretch() : 100;
    // Fractional: the view elides a text that is wider by any part of a pixel.
    qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance > room) {
        // The advance shrinks about in step with the stretch: start near the
        // answer and narrow further while it still does not fit.
        int stretch = std::clamp(static_cast<int>(full * room / std::max(advance, 1.0)) + 1,
                                 kCellMinimumStretch, full);
        for (;; --stretch) {
            font.setStretch(stretch);
            advance = QFontMetricsF(font).horizontalAdvance(text);
            if (advance <= room || stretch <= kCellMinimumStretch) break;
        }
    }
    if (item.font(column) != font) item.setFont(column, font);
    const QString tip = advance <= room ? QString() : text;
    if (item.toolTip(column) != tip) item.setToolTip(column, tip);
}

FormWindow::FormWindow(double twipsPerPixel, double scale, const Artwork& artwork)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_twipsPerPixel(twipsPerPixel),
      m_scale(scale) {
    setObjectName(QStringLiteral("frmInterfaces"));
    setWindowTitle(QStringLiteral("Network Interfaces Information"));
    setWindowIcon(artwork.WindowIcon());
    setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    setFixedSize(Pixels(kClientWidth), Pixels(kClientHeight));

    createSelectInterface();
    createInterfaceInformation();
    createTrafficSummary(artwork);
    createButtons();
    createTimer();

    setTabOrder(cmdHide, Combo1);
    setTabOrder(Combo1, lvInterfaceInfo);
    setTabOrder(lvInterfaceInfo, cmdExit);
}

QGroupBox* FormWindow::createFrame(const QString& title, const Twips& place) {
    auto* frame = new DesignFrame(title, Pixels(90), Pixels(30), this);
    frame->setFont(DesignFont(true, m_twipsPerPixel, m_scale));
    frame->setGeometry(Place(place));
    return frame;
}

QLabel* FormWindow::createLabel(QWidget* parent, const QString& caption, const Twips& place) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(Place(place));
    return label;
}

void FormWindow::createSelectInterface() {
    Frame1 = createFrame(QStringLiteral("&Select Interface"), kFrame1);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Combo1 = new DropDownList(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    Combo1->setGeometry(Place(kCombo1));
    // The design fixes its size: no need to measure thousands of entries for one.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void FormWindow::createInterfaceInformation() {
    Frame2 = createFrame(QStringLiteral("Interface Information"), kFrame2);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    lvInterfaceInfo = new QTreeWidget(Frame2);
    lvInterfaceInfo->setObjectName(QStringLiteral("lvInterfaceInfo"));
    lvInterfaceInfo->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    lvInterfaceInfo->setGeometry(Place(kLvInterfaceInfo));
    lvInterfaceInfo->setItemDelegate(new CellDelegate(lvInterfaceInfo));
    lvInterfaceInfo->setColumnCount(0);
    lvInterfaceInfo->setRootIsDecorated(false);
    lvInterfaceInfo->setItemsExpandable(false);
    lvInterfaceInfo->setUniformRowHeights(true);
    lvInterfaceInfo->setSortingEnabled(false);
    lvInterfaceInfo->setHeaderHidden(false);
    lvInterfaceInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvInterfaceInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvInterfaceInfo->header()->setStretchLastSection(false);
    lvInterfaceInfo->header()->setSectionsMovable(false);
    lvInterfaceInfo->header()->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    lvInterfaceInfo->installEventFilter(this);
    lvInterfaceInfo->viewport()->installEventFilter(this);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lvInterfaceInfo && watched != lvInterfaceInfo->viewport())
        return QWidget::eventFilter(watched, event);
    // From the keyboard the menu opens at the current row, as menus asked for
    // without a pointer do.
    auto atCurrentRow = [this] {
        QWidget* view = lvInterfaceInfo->viewport();
        const QTreeWidgetItem* item = lvInterfaceInfo->currentItem();
        const QRect row = item ? lvInterfaceInfo->visualItemRect(item) : QRect();
        const QPoint at =
            row.isValid() && view->rect().intersects(row) ? row.bottomLeft() : QPoint(0, 0);
        return view->mapToGlobal(at + QPoint(Pixels(150), 0));
    };
    if (event->type() == QEvent::ContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        emit listMenuRequested(menu->reason() == QContextMenuEvent::Mouse ? menu->globalPos()
                                                                          : atCurrentRow());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            emit listMenuRequested(atCurrentRow());
            return true;
        }
    }
    return false;
}

void FormWindow::createTrafficSummary(const Artwork& artwork) {
    Frame3 = createFrame(QStringLiteral("Traffic Summary"), kFrame3);
    Frame3->setObjectName(QStringLiteral("Frame3"));

    Image1 = new QLabel(Frame3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Place(kImage1));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(Image1Picture(artwork, 2));

    // Label1 and Label2 size themselves to their captions.
    Label1 = createLabel(Frame3, QStringLiteral("Bytes received:"), kLabel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize();
    Label2 = createLabel(Frame3, QStringLiteral("Bytes sent:"), kLabel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->adjustSize();

    lblRecv = createLabel(Frame3, QString(), kLblRecv);
    lblRecv->setObjectName(QStringLiteral("lblRecv"));
    SetValueCaption(lblRecv, QStringLiteral("000 000 000"));
    lblSent = createLabel(Frame3, QString(), kLblSent);
    lblSent->setObjectName(QStringLiteral("lblSent"));
    SetValueCaption(lblSent, QStringLiteral("000 000 000"));
    // The totals change five times a second: painting their own background
    // spares the styled frame beneath a repaint each time.
    for (QLabel* label : {lblRecv, lblSent}) label->setAutoFillBackground(true);
}

void FormWindow::createButtons() {
    cmdHide = new QPushButton(QStringLiteral("&Hide"), this);
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    cmdHide->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    cmdHide->setGeometry(Place(kCmdHide));
    cmdHide->setAutoDefault(false);

    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(Place(kCmdExit));
    cmdExit->setAutoDefault(false);
}

void FormWindow::createTimer() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerMs);
}

QPixmap FormWindow::Image1Picture(const Artwork& artwork, int n) const {
    return artwork.Picture(n, Image1->devicePixelRatioF(), m_scale);
}

void FormWindow::SetValueCaption(QLabel* label, const QString& caption) {
    // Both captions are set on every refresh; the same text needs no layout.
    if (label->text() == caption) return;
    label->setText(caption);
    const Twips& place = label == lblRecv ? kLblRecv : kLblSent;
    const int needed = label->sizeHint().width();
    const int room = Frame3->width() - label->x() - Pixels(kValueLabelClearance);
    const int width = std::max(Pixels(place.width), std::min(needed, room));
    if (width != label->width()) label->resize(width, label->height());
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) emit minimizedChanged();
    QWidget::changeEvent(event);
}

}  // namespace qm::qt
