#pragma once

#include <memory>
#include <vector>

#include <QTreeWidget>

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

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Cell;
    struct Job {
        const Cell* cell;
        QRect rect;
    };
    // True when the region's cells are all laid out in m_jobs, ready to draw.
    bool PrepareOwnPainting(const QRegion& region);
    Cell& CellAt(int row, int column);

    std::vector<std::unique_ptr<Cell>> m_cells;  // row by row, every column
    std::vector<Job> m_jobs;
    int m_hoverRow = -1;
    bool m_checkedStyle = false;
    long m_paintEvents = 0;
    long m_cellsPainted = 0;
};

}  // namespace qm::qt
