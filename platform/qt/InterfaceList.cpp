#include "InterfaceList.h"

#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include "CellDelegate.h"
#include "CellFit.h"

namespace qm::qt {

struct InterfaceList::Cell {
    QString text;
    QFont font;
    QRect rect;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool laidOut = false;
    CellText laid;
};

InterfaceList::InterfaceList(QWidget* parent) : QTreeWidget(parent) {
    setItemDelegate(new CellDelegate(this));
}

InterfaceList::~InterfaceList() = default;

void InterfaceList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange) m_checkedStyle = false;
    QTreeWidget::changeEvent(event);
}

bool InterfaceList::viewportEvent(QEvent* event) {
    // The row under the pointer, as the view follows it for its hover state.
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: {
            const QModelIndex at = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
            m_hoverRow = at.isValid() ? at.row() : -1;
            break;
        }
        case QEvent::HoverLeave:
        case QEvent::Leave:
            m_hoverRow = -1;
            break;
        default:
            break;
    }
    return QTreeWidget::viewportEvent(event);
}

InterfaceList::Cell& InterfaceList::CellAt(int row, int column) {
    const auto at = static_cast<std::size_t>(row * columnCount() + column);
    if (m_cells.size() <= at) m_cells.resize(at + 1);
    if (!m_cells[at]) m_cells[at] = std::make_unique<Cell>();
    return *m_cells[at];
}

bool InterfaceList::PrepareOwnPainting(const QRegion& region) {
    m_jobs.clear();
    if (!m_checkedStyle) {
        m_checkedStyle = true;
        m_cells.clear();
    }
    if (!style()->inherits("QFusionStyle") || !dynamic_cast<CellDelegate*>(itemDelegate()) ||
        !isEnabled() || header()->sectionsMoved())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int margin = CellTextMargin(style(), this);
    const int columns = columnCount();
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const int width = viewport()->width();
    // The rows from the region's top to its bottom.
    const QRect bounds = region.boundingRect();
    const int rows = topLevelItemCount();
    const QModelIndex top = indexAt(QPoint(0, bounds.top()));
    const QModelIndex bottom = indexAt(QPoint(0, bounds.bottom()));
    const int first = top.isValid() && !top.parent().isValid() ? top.row() : 0;
    const int last = bottom.isValid() && !bottom.parent().isValid() ? bottom.row() : rows - 1;
    for (int row = first; row <= last; ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        const QRect line = visualItemRect(item);
        if (line.isEmpty() || !region.intersects(QRect(0, line.y(), width, line.height())))
            continue;
        // Selection, focus and hover are the style's.
        if (row == current || row == m_hoverRow || item->isSelected() ||
            !(item->flags() & Qt::ItemIsEnabled) || item->childCount() > 0)
            return false;
        for (int column = 0; column < columns; ++column) {
            const QRect rect(columnViewportPosition(column), line.y(), columnWidth(column),
                             line.height());
            if (!region.intersects(rect)) continue;
            // Only text, in the view's colours and alignment.
            for (const int role : {Qt::DecorationRole, Qt::CheckStateRole, Qt::ForegroundRole,
                                   Qt::BackgroundRole, Qt::TextAlignmentRole})
                if (item->data(column, role).isValid()) return false;
            const QString text = item->text(column);
            if (text.isEmpty() || text.contains(u'\n') || text.contains(QChar::LineSeparator))
                return false;
            const QVariant fontData = item->data(column, Qt::FontRole);
            const QFont font = fontData.isValid()
                                   ? qvariant_cast<QFont>(fontData).resolve(option.font)
                                   : option.font;
            Cell& cell = CellAt(row, column);
            if (!cell.laidOut || cell.text != text || cell.rect != rect ||
                cell.direction != option.direction || cell.font != font) {
                LayOutCellText(cell.laid, text, font, option.direction, option.displayAlignment,
                               rect, margin);
                cell.text = text;
                cell.font = font;
                cell.rect = rect;
                cell.direction = option.direction;
                cell.laidOut = true;
            }
            if (!cell.laid.fits) return false;
            m_jobs.push_back({&cell, rect});
        }
    }
    return true;
}

void InterfaceList::paintEvent(QPaintEvent* event) {
    ++m_paintEvents;
    if (!PrepareOwnPainting(event->region())) {
        QTreeWidget::paintEvent(event);
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor pen = option.palette.color(CellColorGroup(option.state), QPalette::Text);
    QPainter painter(viewport());
    for (const Job& job : m_jobs) DrawCellText(painter, job.rect, job.cell->laid, pen);
    m_cellsPainted += static_cast<long>(m_jobs.size());
}

}  // namespace qm::qt
