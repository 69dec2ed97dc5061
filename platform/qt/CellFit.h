#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include "WindowDesign.h"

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

// The advance of cell texts in one font. A counter changes five times a
// second but seldom its width: in a font whose digits are all as wide and
// shape pair by pair to the sum of their advances (no kerning among them nor
// with the group and decimal separators), texts that differ only in their
// digits are as wide, and one is measured for all.
class CellWidths {
  public:
    qreal Advance(const QFont& font, const QString& text);
    // The text with its digits as zeros where that class has one width in
    // this font; empty where the text has no class.
    QString WidthClass(const QFont& font, const QString& text);
    // Texts shaped to measure them so far (tests count the work).
    long Measured() const { return m_measured; }

  private:
    static constexpr std::size_t kMaxClasses = 256;
    bool DigitsUniform(const QFont& font);
    // m_key set to the text's class: false where it has none.
    bool Classify(const QFont& font, const QString& text);

    QFont m_font;
    bool m_checked = false;
    bool m_uniform = false;
    QHash<QString, qreal> m_byClass;
    QString m_key;
    long m_measured = 0;
};

// Sets the text of a cell, narrowed to fit its column as far as allowed;
// widths, when given, spares measuring a text of a width class seen before.
void SetFittedText(QTreeWidgetItem& item, int column, const QString& text,
                   CellWidths* widths = nullptr);

}  // namespace qm::qt
