#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QFont>
#include <QTreeWidget>

#include "CellFit.h"

namespace qm::qt {

struct CellText;

// lvInterfaceInfo. Five times a second a few counters change: the list then
// draws only the cells whose text changed, each laid out once per text, and
// asks the style nothing. Under the style the painting was checked against
// (Fusion), for rows that are neither selected, current nor under the pointer,
// with cells whose text fits; everything else is painted as the tree view does.
class InterfaceList final : public QTreeWidget {
  public:
    explicit InterfaceList(QWidget* parent);
    ~InterfaceList() override;

    // Paint events so far, and the cells of them that the list drew by itself
    // (tests count the work).
    long PaintEvents() const { return m_paintEvents; }
    long CellsPainted() const { return m_cellsPainted; }
    // Changed texts drawn from the glyphs laid out before, their digits swapped.
    long DigitSwaps() const { return m_digitSwaps; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Cell;
    struct Job {
        const Cell* cell;
        QRect rect;
        bool swapped;
    };
    // True when the region's cells are all laid out in m_jobs, ready to draw.
    bool PrepareOwnPainting(const QRegion& region);
    Cell& CellAt(int row, int column);
    // A counter that changed only its digits takes the new digits' glyphs
    // into the glyphs laid out before, instead of a new layout.
    bool SwapDigits(Cell& cell, const QString& text);
    bool DigitGlyphs(const QFont& font);

    std::vector<std::unique_ptr<Cell>> m_cells;  // row by row, every column
    std::vector<Job> m_jobs;
    CellWidths m_widths;
    QFont m_digitFont;
    bool m_digitsChecked = false;
    bool m_digitsUsable = false;
    std::array<quint32, 10> m_digitGlyph{};
    int m_hoverRow = -1;
    bool m_checkedStyle = false;
    long m_paintEvents = 0;
    long m_cellsPainted = 0;
    long m_digitSwaps = 0;
};

}  // namespace qm::qt
