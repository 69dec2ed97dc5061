/*
 * Paints item view cells, taking a short path for plain text that fits on one line. The delegate's
 * paint lays the text out once with LayOutCellText, lets the style draw the cell without its text,
 * and then puts that same layout on top with DrawCellText. Cells with anything more, or with text
 * too wide, are left to the style as a whole.
 */
#include "CellDelegate.h"

#include <QApplication>
#include <QPainter>

#include "CellFit.h"

namespace qm::qt {

// Refills laid, whose earlier layout is cleared first, so one CellText can serve several cells in
// turn.
void LayOutCellText(CellText& laid, const QString& text, const QFont& font,
                    Qt::LayoutDirection direction, Qt::Alignment alignment, const QRect& cell,
                    int margin) {
    // The text's room and line as the style gives them.
    const QRect room = cell.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    // Breaks only at explicit separators, so a long text stays on one line and its full width can
    // be compared with the room.
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(direction);
    textOption.setAlignment(QStyle::visualAlignment(direction, alignment));
    QTextLayout& layout = laid.layout;
    layout.clearLayout();
    layout.setText(text);
    layout.setFont(font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(room.width());
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    // With a cell 100 wide and a margin of 3 the room is 94: a text 94 wide fits, one of 95 does
    // not.
    laid.fits = line.naturalTextWidth() <= room.width();
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment,
                                             layout.boundingRect().size().toSize(), room);
    // Only the top comes from the aligned rectangle. The line is as wide as the room and aligns
    // its text within it, so adding the rectangle's x would shift the text twice.
    laid.at = QPointF(room.x(), placed.top());
}

// Disabled wins over inactive: the window's active state matters only for an enabled cell.
QPalette::ColorGroup CellColorGroup(QStyle::State state) {
    QPalette::ColorGroup group =
        state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(state & QStyle::State_Active)) group = QPalette::Inactive;
    return group;
}

// The clip keeps glyphs from reaching into neighbouring cells; save and restore keep clip and pen
// from leaking into the next cell's painting.
void DrawCellText(QPainter& painter, const QRect& cell, const CellText& laid, const QColor& pen) {
    painter.save();
    painter.setClipRect(cell);
    painter.setPen(pen);
    laid.layout.draw(&painter, laid.at);
    painter.restore();
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // Works on a copy, because the option is const and initStyleOption fills in the index's text,
    // font, alignment and features.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // Icons, check boxes, wrapping, several lines and the focus frame go the
    // style's own way.
    const auto others = QStyleOptionViewItem::HasCheckIndicator |
                        QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    // An empty text also goes to the style, as there is nothing to lay out.
    const bool plain = !(cell.features & others) && !(cell.state & QStyle::State_HasFocus) &&
                       !(cell.state & QStyle::State_Editing) && !cell.text.isEmpty() &&
                       !cell.text.contains(u'\n') && !cell.text.contains(QChar::LineSeparator);
    if (!plain) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }

    CellText laid;
    LayOutCellText(laid, cell.text, cell.font, cell.direction, cell.displayAlignment, cell.rect,
                   CellTextMargin(style, widget));
    if (!laid.fits) {
        // The style elides it.
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }

    // The background, selection and hover without the text.
    QStyleOptionViewItem background = cell;
    // The text and its feature flag both go, so the style paints no text under the layout drawn
    // below.
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // Selected text takes the highlight's contrasting colour, in the group that matches the cell's
    // state.
    const QPalette::ColorRole role =
        cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    DrawCellText(*painter, cell.rect, laid, cell.palette.color(CellColorGroup(cell.state), role));
}

}  // namespace qm::qt
