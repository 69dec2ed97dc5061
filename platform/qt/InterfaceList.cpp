/*
 * Paints plain cells from cached layouts and hands the whole paint event to the base class as soon
 * as one cell or row needs more. Each paint first collects a job for every cell the region
 * touches, then draws the jobs. A cell whose text, font, place and direction are unchanged is
 * drawn as it stands; one where only digits changed gets other glyphs in its old layout, and the
 * rest are laid out anew. The cells, the digit glyphs of one font and the row under the pointer
 * are kept between events for this.
 */
#include "InterfaceList.h"

#include <QGlyphRun>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include "CellDelegate.h"
#include "CellFit.h"

namespace qm::qt {

// One cell's cached drawing. The text, font, rect and direction record what it was made for, and a
// difference in any of them means it cannot be drawn as it stands.
struct InterfaceList::Cell {
    QString text;
    QFont font;
    QRect rect;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool laidOut = false;
    CellText laid;
    // The laid-out glyphs with the digits of the latest text, where only
    // digits changed since the layout.
    QGlyphRun run;
    // While true, run is drawn instead of the layout, which still holds older digits.
    bool ownRun = false;
};

bool InterfaceList::DigitGlyphs(const QFont& font) {
    // A failed check is remembered as well, so an unsuitable font is not shaped again at each
    // call.
    if (m_digitsChecked && font == m_digitFont) return m_digitsUsable;
    m_digitsChecked = true;
    m_digitFont = font;
    m_digitsUsable = false;
    // The ten digits as the layout shapes them: one glyph each, in order.
    QTextLayout layout(QStringLiteral("0123456789"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Several runs, as when a fallback font supplies some digits, or a count other than ten leave
    // no glyph to assign to each digit.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 10) return false;
    for (int d = 0; d < 10; ++d)
        m_digitGlyph[static_cast<std::size_t>(d)] = runs[0].glyphIndexes()[d];
    m_digitsUsable = true;
    return true;
}

// Rewrites only the glyphs; the caller stores the new text. On false the cell still draws its old
// text, and the caller lays it out again.
bool InterfaceList::SwapDigits(Cell& cell, const QString& text) {
    // The same width class in a font whose digits shape alone: the same glyph
    // positions, other digit glyphs. Left to right, the glyphs stand in the
    // text's order.
    const QString widthClass = m_widths.WidthClass(cell.font, text);
    if (cell.direction != Qt::LeftToRight || widthClass.isEmpty() ||
        widthClass != m_widths.WidthClass(cell.font, cell.text) || !DigitGlyphs(cell.font))
        return false;
    // The first swap starts from the layout's run, later ones from the run already changed. One
    // glyph per character is required, so that index i means the same place in the text and in the
    // glyphs.
    if (!cell.ownRun) {
        const QList<QGlyphRun> runs = cell.laid.layout.glyphRuns();
        if (runs.size() != 1 || runs[0].glyphIndexes().size() != cell.text.size()) return false;
        cell.run = runs[0];
    }
    // A copy, so giving up halfway leaves the run's glyphs as they were.
    QList<quint32> glyphs = cell.run.glyphIndexes();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar was = cell.text[i];
        const QChar now = text[i];
        // From "1 204" to "1 205" only index 4 gets past this line. Equal classes mean equal
        // length and digits at the same places, so the old character here is a digit too.
        if (now == was || now < u'0' || now > u'9') continue;
        // The layout's glyph of the old digit must be the one the digit shapes to.
        if (glyphs[i] != m_digitGlyph[static_cast<std::size_t>(was.unicode() - u'0')]) return false;
        glyphs[i] = m_digitGlyph[static_cast<std::size_t>(now.unicode() - u'0')];
    }
    cell.run.setGlyphIndexes(glyphs);
    cell.ownRun = true;
    return true;
}

InterfaceList::InterfaceList(QWidget* parent) : QTreeWidget(parent) {
    setItemDelegate(new CellDelegate(this));
}

// Defined here because destroying the cells needs the full definition of Cell.
InterfaceList::~InterfaceList() = default;

void InterfaceList::changeEvent(QEvent* event) {
    // The cached layouts are dropped at the next paint, since the text margin comes from the
    // style.
    if (event->type() == QEvent::StyleChange) m_checkedStyle = false;
    QTreeWidget::changeEvent(event);
}

bool InterfaceList::viewportEvent(QEvent* event) {
    // The row under the pointer, as the view follows it for its hover state.
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: {
            // Below the last row indexAt finds nothing and the hover row becomes -1, which matches
            // no row.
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

// Cells lie row by row: with 3 columns, row 2 and column 1 give index 7. Each is allocated on its
// own, so the pointers in the jobs stay valid when the vector grows.
InterfaceList::Cell& InterfaceList::CellAt(int row, int column) {
    const auto at = static_cast<std::size_t>(row * columnCount() + column);
    if (m_cells.size() <= at) m_cells.resize(at + 1);
    if (!m_cells[at]) m_cells[at] = std::make_unique<Cell>();
    return *m_cells[at];
}

// True means the jobs cover everything to be drawn. False can come midway and leave some jobs
// behind, which must not be drawn; cells updated by then remain valid for a later paint.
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
    // Where no row lies at the region's edge the search widens to the first or last row, and the
    // intersection test below skips what is outside. An empty list gives last = -1, so no row is
    // visited.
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
            // Attributes the cell's font leaves unset are taken from the view's font.
            const QFont font = fontData.isValid()
                                   ? qvariant_cast<QFont>(fontData).resolve(option.font)
                                   : option.font;
            Cell& cell = CellAt(row, column);
            // Scrolling moves the rectangle, so a scrolled cell is laid out again even if its text
            // is the same.
            const bool placed = cell.laidOut && cell.rect == rect &&
                                cell.direction == option.direction && cell.font == font;
            bool swapped = false;
            if (placed && cell.text != text && SwapDigits(cell, text)) {
                cell.text = text;
                swapped = true;
            } else if (!placed || cell.text != text) {
                LayOutCellText(cell.laid, text, font, option.direction, option.displayAlignment,
                               rect, margin);
                // Without this the run of an earlier swap would be drawn in place of the new
                // layout.
                cell.ownRun = false;
                cell.text = text;
                cell.font = font;
                cell.rect = rect;
                cell.direction = option.direction;
                cell.laidOut = true;
            }
            // A swapped cell can rely on the older layout's answer, as its width is the same.
            if (!cell.laid.fits) return false;
            m_jobs.push_back({&cell, rect, swapped});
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
    for (const Job& job : m_jobs) {
        const Cell& cell = *job.cell;
        if (job.swapped) ++m_digitSwaps;
        if (!cell.ownRun) {
            DrawCellText(painter, job.rect, cell.laid, pen);
            continue;
        }
        // The clip and pen are set for this cell alone and must not carry over to the next job.
        painter.save();
        painter.setClipRect(job.rect);
        painter.setPen(pen);
        // The layout's origin still holds, because a swap changes glyphs but not their positions.
        painter.drawGlyphRun(cell.laid.at, cell.run);
        painter.restore();
    }
    m_cellsPainted += static_cast<long>(m_jobs.size());
}

}  // namespace qm::qt
