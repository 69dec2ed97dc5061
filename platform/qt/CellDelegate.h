#pragma once

#include <QPalette>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace qm::qt {

// Draws a plain one-line cell with a single layout of its text. The style lays
// the same text out three times more on every repaint of a changed cell: twice
// to place it, once to find whether it needs eliding.
class CellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// A plain cell's one line of text, laid out in the room the style gives it.
struct CellText {
    QTextLayout layout;
    QPointF at;         // where the layout is drawn
    bool fits = false;  // false: the style elides it
};

// Lays text out in the cell as the delegate draws it.
void LayOutCellText(CellText& laid, const QString& text, const QFont& font,
                    Qt::LayoutDirection direction, Qt::Alignment alignment, const QRect& cell,
                    int margin);
// The colours a cell's text takes in a view of this state.
QPalette::ColorGroup CellColorGroup(QStyle::State state);
void DrawCellText(QPainter& painter, const QRect& cell, const CellText& laid, const QColor& pen);

}  // namespace qm::qt
