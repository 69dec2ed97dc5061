/*
 * Builds the window at a fixed size from the design's places and turns its close, state and list
 * menu events into signals. The constructor sets the window's font and size, then creates the
 * controls frame by frame, and links the tab order once they all exist. Places and sizes go
 * through one twips-per-pixel factor, so the layout scales as a whole. After that the value labels
 * are the part that still changes size, widening as their captions need.
 */
#include "FormWindow.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "Artwork.h"
#include "DesignFont.h"
#include "DesignFrame.h"
#include "InterfaceList.h"
#include "TotalsLabel.h"

namespace qm::qt {

using namespace design;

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

    CreateSelectInterface();
    CreateInterfaceInformation();
    CreateTrafficSummary(artwork);
    CreateButtons();
    CreateTimer();

    // The tab order can be linked only between widgets of the same window, so this follows all the
    // creation steps.
    setTabOrder(cmdHide, Combo1);
    setTabOrder(Combo1, lvInterfaceInfo);
    setTabOrder(lvInterfaceInfo, cmdExit);
}

QGroupBox* FormWindow::CreateFrame(const QString& title, const Twips& place) {
    auto* frame = new DesignFrame(title, Pixels(90), Pixels(30), this);
    // Children inherit this bold font, so the controls with text inside a frame set the regular
    // one themselves.
    frame->setFont(DesignFont(true, m_twipsPerPixel, m_scale));
    frame->setGeometry(Place(place));
    return frame;
}

QLabel* FormWindow::CreateLabel(QWidget* parent, const QString& caption, const Twips& place,
                                bool totals) {
    QLabel* label = totals ? new TotalsLabel(parent) : new QLabel(parent);
    label->setText(caption);
    // Keeps Qt from guessing at rich text, so a caption with markup characters shows as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(Place(place));
    return label;
}

void FormWindow::CreateSelectInterface() {
    Frame1 = CreateFrame(QStringLiteral("&Select Interface"), kFrame1);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Combo1 = new DropDownList(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    Combo1->setGeometry(Place(kCombo1));
    // The design fixes its size: no need to measure thousands of entries for one.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void FormWindow::CreateInterfaceInformation() {
    Frame2 = CreateFrame(QStringLiteral("Interface Information"), kFrame2);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    lvInterfaceInfo = new InterfaceList(Frame2);
    lvInterfaceInfo->setObjectName(QStringLiteral("lvInterfaceInfo"));
    lvInterfaceInfo->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    lvInterfaceInfo->setGeometry(Place(kLvInterfaceInfo));
    lvInterfaceInfo->setColumnCount(0);
    lvInterfaceInfo->setRootIsDecorated(false);
    lvInterfaceInfo->setItemsExpandable(false);
    // Lets the view take every row's height from one row instead of asking for each.
    lvInterfaceInfo->setUniformRowHeights(true);
    lvInterfaceInfo->setSortingEnabled(false);
    lvInterfaceInfo->setHeaderHidden(false);
    lvInterfaceInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvInterfaceInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvInterfaceInfo->header()->setStretchLastSection(false);
    // The list's own painting gives way to the base class once sections have been moved, so fixed
    // sections also keep the fast path open.
    lvInterfaceInfo->header()->setSectionsMovable(false);
    lvInterfaceInfo->header()->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    // Both are watched because keyboard events go to the list, which has the focus, while mouse
    // events arrive at its viewport.
    lvInterfaceInfo->installEventFilter(this);
    lvInterfaceInfo->viewport()->installEventFilter(this);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lvInterfaceInfo && watched != lvInterfaceInfo->viewport())
        return QWidget::eventFilter(watched, event);
    // From the keyboard the menu opens at the current row, as menus asked for
    // without a pointer do.
    auto atCurrentRow = [this] {
        // Item rectangles are in viewport coordinates, so the mapping to the screen must start
        // from the viewport too. With no current item, or one scrolled out of view, the menu opens
        // near the top left corner.
        QWidget* view = lvInterfaceInfo->viewport();
        const QTreeWidgetItem* item = lvInterfaceInfo->currentItem();
        const QRect row = item ? lvInterfaceInfo->visualItemRect(item) : QRect();
        const QPoint at =
            row.isValid() && view->rect().intersects(row) ? row.bottomLeft() : QPoint(0, 0);
        return view->mapToGlobal(at + QPoint(Pixels(150), 0));
    };
    if (event->type() == QEvent::ContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        // Only a menu asked for by mouse has a pointer position worth using; the menu key goes to
        // the current row.
        emit listMenuRequested(menu->reason() == QContextMenuEvent::Mouse ? menu->globalPos()
                                                                          : atCurrentRow());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be Shift alone: Ctrl+Shift+F10 passes on to the list.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            emit listMenuRequested(atCurrentRow());
            return true;
        }
    }
    // Other events, ordinary key presses among them, reach the list as usual.
    return false;
}

void FormWindow::CreateTrafficSummary(const Artwork& artwork) {
    Frame3 = CreateFrame(QStringLiteral("Traffic Summary"), kFrame3);
    Frame3->setObjectName(QStringLiteral("Frame3"));

    Image1 = new QLabel(Frame3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Place(kImage1));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Image1 must exist by now, as Image1Picture reads the device pixel ratio from it.
    Image1->setPixmap(Image1Picture(artwork, 2));

    // Label1 and Label2 size themselves to their captions.
    Label1 = CreateLabel(Frame3, QStringLiteral("Bytes received:"), kLabel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize();
    Label2 = CreateLabel(Frame3, QStringLiteral("Bytes sent:"), kLabel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->adjustSize();

    // Created empty, so that the first SetValueCaption sees a different text and sizes the label.
    // The member must be assigned before that call, which tells the two labels apart by comparing
    // with lblRecv.
    lblRecv = CreateLabel(Frame3, QString(), kLblRecv, true);
    lblRecv->setObjectName(QStringLiteral("lblRecv"));
    SetValueCaption(lblRecv, QStringLiteral("000 000 000"));
    lblSent = CreateLabel(Frame3, QString(), kLblSent, true);
    lblSent->setObjectName(QStringLiteral("lblSent"));
    SetValueCaption(lblSent, QStringLiteral("000 000 000"));
    // The totals change five times a second: painting their own background
    // spares the styled frame beneath a repaint each time.
    for (QLabel* label : {lblRecv, lblSent}) label->setAutoFillBackground(true);
}

void FormWindow::CreateButtons() {
    cmdHide = new QPushButton(QStringLiteral("&Hide"), this);
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    cmdHide->setFont(DesignFont(false, m_twipsPerPixel, m_scale));
    cmdHide->setGeometry(Place(kCmdHide));
    cmdHide->setAutoDefault(false);

    // Sets no font of its own: it inherits the window's, which is built from the same values.
    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(Place(kCmdExit));
    cmdExit->setAutoDefault(false);
}

void FormWindow::CreateTimer() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only the interval is set here; creating the window does not start the timer.
    Timer1->setInterval(kTimerMs);
}

QPixmap FormWindow::Image1Picture(const Artwork& artwork, int n) const {
    return artwork.Picture(n, Image1->devicePixelRatioF(), m_scale);
}

void FormWindow::SetValueCaption(QLabel* label, const QString& caption) {
    // Both captions are set on every refresh; the same text needs no layout.
    if (label->text() == caption) return;
    label->setText(caption);
    QString& widthClass = label == lblRecv ? m_recvClass : m_sentClass;
    // "000 000 000" and "123 456 789" share a class where the font's digits are even, so going
    // from one to the other leaves the label's width alone.
    QString captionClass = m_captionWidths.WidthClass(label->font(), caption);
    // An empty class never counts as a match: two captions without a class may differ in width.
    const bool sameWidth = !captionClass.isEmpty() && captionClass == widthClass;
    // Stored even when empty. Otherwise, after a caption without a class had resized the label, a
    // return to the earlier class would look unchanged and keep the wrong width.
    widthClass = std::move(captionClass);
    if (sameWidth) return;
    const Twips& place = label == lblRecv ? kLblRecv : kLblSent;
    const int needed = label->sizeHint().width();
    const int room = Frame3->width() - label->x() - Pixels(kValueLabelClearance);
    // The design width is the lower bound and wins even over the room. With a design width of 80
    // and room for 120, a need of 50 gives 80, 100 gives 100 and 150 gives 120.
    const int width = std::max(Pixels(place.width), std::min(needed, room));
    if (width != label->width()) label->resize(width, label->height());
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open, and a listener to the signal decides what follows.
    event->ignore();
    emit closeRequested();
}

void FormWindow::changeEvent(QEvent* event) {
    // Sent for every change of window state, maximizing included, so a listener has to read the
    // state itself.
    if (event->type() == QEvent::WindowStateChange) emit minimizedChanged();
    QWidget::changeEvent(event);
}

}  // namespace qm::qt
