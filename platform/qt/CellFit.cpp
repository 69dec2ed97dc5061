#include "CellFit.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QStyle>
#include <QTreeWidget>

namespace qm::qt {

int CellTextMargin(const QStyle* style, const QWidget* widget) {
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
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

}  // namespace qm::qt
