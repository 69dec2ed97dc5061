#pragma once

#include <QStyledItemDelegate>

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

}  // namespace qm::qt
