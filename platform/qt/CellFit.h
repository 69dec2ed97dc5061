#pragma once

#include "WindowDesign.h"

class QString;
class QStyle;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qm::qt {

// A cell whose text does not fit even at the shared narrowest stretch shows it
// whole in the cell's tooltip.
using qm::design::kCellMinimumStretch;
// The margin the item delegate leaves on either side of a cell's text.
int CellTextMargin(const QStyle* style, const QWidget* widget);
// The room a cell's text has in its column: the width less the view's margins.
int CellTextRoom(const QTreeWidget& tree, int column);
// Sets the text of a cell, narrowed to fit its column as far as allowed.
void SetFittedText(QTreeWidgetItem& item, int column, const QString& text);

}  // namespace qm::qt
