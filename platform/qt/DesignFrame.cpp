#include "DesignFrame.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace qm::qt {

DesignFrame::DesignFrame(const QString& title, int titleLeft, int titlePadding, QWidget* parent)
    : QGroupBox(title, parent), m_titleLeft(titleLeft), m_titlePadding(titlePadding) {}

void DesignFrame::paintEvent(QPaintEvent*) {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QPainter painter(this);
    // The title's room as a style sheet gave it, so that the title keeps its
    // place: the wider of the text measured with its access key's mark, and
    // without the mark but with a space after it.
    const QFontMetrics metrics(font());
    const int shown = metrics.size(Qt::TextShowMnemonic, option.text + u' ').width();
    const QRect label(m_titleLeft + m_titlePadding, 0,
                      std::max(metrics.horizontalAdvance(option.text), shown), metrics.height());
    const QRect titleBox = label.adjusted(-m_titlePadding, 0, m_titlePadding, 0);

    // The line runs through the middle of the title, as the design's places of
    // the frames' contents assume, and stops either side of it.
    const QRectF line = QRectF(rect()).adjusted(0, metrics.height() / 2, 0, 0);
    painter.setClipRegion(QRegion(rect()) - titleBox);
    // Antialiased, so that a line of one pixel at a fractional scale covers
    // one and a half device pixels rather than two.
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor mid = option.palette.color(QPalette::Mid);
    painter.fillRect(QRectF(line.left(), line.top(), line.width(), 1), mid);
    painter.fillRect(QRectF(line.left(), line.bottom() - 1, line.width(), 1), mid);
    painter.fillRect(QRectF(line.left(), line.top(), 1, line.height()), mid);
    painter.fillRect(QRectF(line.right() - 1, line.top(), 1, line.height()), mid);
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);

    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    QPalette palette = option.palette;
    palette.setColor(QPalette::WindowText, option.textColor);
    style()->drawItemText(&painter, label, flags, palette, isEnabled(), option.text,
                          QPalette::WindowText);
}

}  // namespace qm::qt
