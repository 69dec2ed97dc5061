/*
 * Paints a plain caption from glyphs kept between paints. paintEvent() leaves the work to QLabel
 * unless Plain() holds; a changed text goes to SwapDigits() first and to LayOut() when that
 * refuses. LayOut() shapes the whole line and records the glyph of each digit it meets, and
 * SwapDigits() builds on that table, so both are tied to m_laidFont.
 */
#include "TotalsLabel.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace qm::qt {

TotalsLabel::TotalsLabel(QWidget* parent) : QLabel(parent) {}

bool TotalsLabel::Plain() const {
    const QString& shown = text();
    // Rules out what LayOut() does not reproduce, such as wrapping, tabs or the & of a mnemonic.
    // Qt's default indent of -1 passes, since without a frame it means no indent.
    return style()->inherits("QFusionStyle") && isEnabled() && textFormat() == Qt::PlainText &&
           alignment() == (Qt::AlignLeft | Qt::AlignTop) && !wordWrap() && margin() == 0 &&
           frameWidth() == 0 && indent() <= 0 && !shown.isEmpty() && !shown.contains(u'\n') &&
           !shown.contains(u'&') && !shown.contains(u'\t') && pixmap().isNull() &&
           layoutDirection() == Qt::LeftToRight;
}

void TotalsLabel::LayOut(const QString& shown) {
    // One line at the top left of the contents, as the style draws a caption.
    m_layout.clearLayout();
    m_layout.setText(shown);
    m_layout.setFont(font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    m_layout.endLayout();
    // Glyph numbers belong to one font. The comparison has to come before m_laidFont is
    // overwritten below.
    if (m_laidFont != font())
        for (bool& known : m_known) known = false;
    m_laidText = shown;
    m_laidFont = font();
    m_ownRun = false;
    m_runReady = false;
    // Each digit one glyph, the same wherever it stands.
    const QList<QGlyphRun> runs = m_layout.glyphRuns();
    // SwapDigits() uses a character's position as its glyph's index, which holds only for a single
    // run with one glyph per character. Otherwise the layout itself is drawn.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != shown.size()) return;
    m_run = runs[0];
    const QList<quint32> glyphs = m_run.glyphIndexes();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (c < u'0' || c > u'9') continue;
        const int d = c.unicode() - u'0';
        if (m_known[d] && m_digit[d] != glyphs[i]) {
            for (bool& known : m_known) known = false;
            return;
        }
        m_digit[d] = glyphs[i];
        m_known[d] = true;
    }
    m_runReady = true;
}

bool TotalsLabel::SwapDigits(const QString& shown) {
    // Non-digits keep their old glyphs, so this relies on texts of one width class differing in
    // digits alone. From "12 KB" to "13 KB", only the second glyph changes.
    const QString widthClass = m_widths.WidthClass(font(), shown);
    if (widthClass.isEmpty() || m_laidFont != font() ||
        widthClass != m_widths.WidthClass(font(), m_laidText))
        return false;
    if (!m_runReady) return false;
    QList<quint32> glyphs = m_run.glyphIndexes();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (c < u'0' || c > u'9') continue;
        // A digit not met yet sends the caption to LayOut(), which learns it. m_run is still
        // untouched here.
        if (!m_known[c.unicode() - u'0']) return false;
        glyphs[i] = m_digit[c.unicode() - u'0'];
    }
    m_run.setGlyphIndexes(glyphs);
    m_ownRun = true;
    return true;
}

void TotalsLabel::paintEvent(QPaintEvent* event) {
    if (!Plain()) {
        // Plain() demands a caption that is not empty, so the cleared text forces a fresh layout
        // on the next plain paint.
        m_ownRun = false;
        m_laidText.clear();
        m_runReady = false;
        QLabel::paintEvent(event);
        return;
    }
    const QString shown = text();
    bool swapped = false;
    if (shown != m_laidText || font() != m_laidFont) {
        swapped = SwapDigits(shown);
        if (swapped)
            m_laidText = shown;
        else
            LayOut(shown);
    }
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    const QRect room = contentsRect();
    painter.setClipRect(room, Qt::IntersectClip);
    painter.setPen(option.palette.color(foregroundRole()));
    // After a swap m_layout still holds the older caption, so only m_run shows the right digits.
    if (m_ownRun)
        painter.drawGlyphRun(room.topLeft(), m_run);
    else
        m_layout.draw(&painter, room.topLeft());
    ++m_ownPaints;
    if (swapped) ++m_digitSwaps;
}

}  // namespace qm::qt
