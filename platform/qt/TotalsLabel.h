#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QTextLayout>

#include "CellFit.h"

namespace qm::qt {

// lblRecv and lblSent: a total that changes five times a second. A caption
// that keeps its width class takes its new digits' glyphs into the glyphs laid
// out before, instead of the label shaping its text on every paint. Under
// Fusion, for a one-line plain caption at the top left; anything else the
// label paints itself.
class TotalsLabel final : public QLabel {
  public:
    explicit TotalsLabel(QWidget* parent);

    // Paints drawn from the glyphs of the caption before (tests count the work).
    long DigitSwaps() const { return m_digitSwaps; }
    long OwnPaints() const { return m_ownPaints; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool Plain() const;
    void LayOut(const QString& text);
    bool SwapDigits(const QString& text);

    QTextLayout m_layout;
    QString m_laidText;
    QFont m_laidFont;
    QGlyphRun m_run;
    bool m_ownRun = false;    // m_run carries digits swapped in
    bool m_runReady = false;  // m_run is the layout's glyphs or a swap of them
    // The digits' glyphs in m_laidFont, as layouts shaped them.
    quint32 m_digit[10] = {};
    bool m_known[10] = {};
    CellWidths m_widths;
    long m_digitSwaps = 0;
    long m_ownPaints = 0;
};

}  // namespace qm::qt
