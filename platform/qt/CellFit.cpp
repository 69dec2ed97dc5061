/*
 * Measures cell texts and narrows a cell's font until its text fits the column. Advances can come
 * from a cache keyed by the text with its digits as zeros, which applies only while the current
 * font passes an evenness check; a change of font empties it. Setting a cell takes the unnarrowed
 * advance from that cache when one is given and measures each narrower stretch directly.
 */
#include "CellFit.h"

#include <algorithm>
#include <initializer_list>

#include <QFontMetricsF>
#include <QStyle>
#include <QTreeWidget>

namespace qm::qt {

namespace {

// The separators that counters and the date carry between their digits.
constexpr char16_t kSeparators[] = {u' ',  u'\u00a0', u'\u202f', u',', u'.',
                                    u'\'', u'/',      u':',      u'-'};

// ASCII digits only: the evenness check covers no others, so a text with digits of another script
// gets no class.
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsSeparator(QChar c) {
    return std::find(std::begin(kSeparators), std::end(kSeparators), c.unicode()) !=
           std::end(kSeparators);
}

}  // namespace

int CellTextMargin(const QStyle* style, const QWidget* widget) {
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

int CellTextRoom(const QTreeWidget& tree, int column) {
    return tree.columnWidth(column) - 2 * CellTextMargin(tree.style(), &tree);
}

bool CellWidths::DigitsUniform(const QFont& font) {
    const QFontMetricsF metrics(font);
    const auto width = [&](std::initializer_list<QChar> chars) {
        return metrics.horizontalAdvance(
            QString(chars.begin(), static_cast<qsizetype>(chars.size())));
    };
    const qreal digit = width({u'0'});
    for (char16_t a = u'0'; a <= u'9'; ++a) {
        if (width({a}) != digit) return false;
        for (char16_t b = u'0'; b <= u'9'; ++b)
            if (width({a, b}) != 2 * digit) return false;
        // Two separators side by side need no test: texts of one class have them at the same
        // places, so kerning between them is the same in each.
        for (const char16_t s : kSeparators) {
            const qreal pair = digit + width({s});
            if (width({a, s}) != pair || width({s, a}) != pair) return false;
        }
    }
    return true;
}

bool CellWidths::Classify(const QFont& font, const QString& text) {
    // A check that passes takes 381 measurements, 1 + 10 * (1 + 10 + 9 * 3), so its result is kept
    // until the font differs.
    if (!m_checked || font != m_font) {
        m_font = font;
        m_checked = true;
        m_uniform = DigitsUniform(font);
        m_byClass.clear();
    }
    // The class: every digit as a zero, only where digits and separators are all.
    if (!m_uniform || text.isEmpty()) return false;
    for (const QChar c : text)
        if (!IsDigit(c) && !IsSeparator(c)) return false;
    // "12 345" becomes "00 000". Where false is returned, m_key may still hold an earlier text's
    // class.
    m_key = text;
    for (QChar& c : m_key)
        if (IsDigit(c)) c = u'0';
    return true;
}

QString CellWidths::WidthClass(const QFont& font, const QString& text) {
    return Classify(font, text) ? m_key : QString();
}

qreal CellWidths::Advance(const QFont& font, const QString& text) {
    const bool classed = Classify(font, text);
    if (classed)
        if (const auto found = m_byClass.constFind(m_key); found != m_byClass.constEnd())
            return *found;
    ++m_measured;
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (classed) {
        // Emptying the whole table bounds its size; the classes dropped are simply measured again.
        if (static_cast<std::size_t>(m_byClass.size()) >= kMaxClasses) m_byClass.clear();
        m_byClass.insert(m_key, advance);
    }
    return advance;
}

void SetFittedText(QTreeWidgetItem& item, int column, const QString& text, CellWidths* widths) {
    item.setText(column, text);
    const QTreeWidget* tree = item.treeWidget();
    if (tree == nullptr) return;
    const int room = CellTextRoom(*tree, column);
    // Starts from the tree's font, not the cell's, so a cell narrowed earlier widens again once
    // its text is shorter.
    QFont font = tree->font();
    const int full = font.stretch() > 0 ? font.stretch() : 100;
    // Fractional: the view elides a text that is wider by any part of a pixel.
    qreal advance =
        widths ? widths->Advance(font, text) : QFontMetricsF(font).horizontalAdvance(text);
    if (advance > room) {
        // The advance shrinks about in step with the stretch: start near the
        // answer and narrow further while it still does not fit.
        int stretch = std::clamp(static_cast<int>(full * room / std::max(advance, 1.0)) + 1,
                                 kCellMinimumStretch, full);
        // With full 100, room 80 and advance 100 the start is 81. A negative room starts at the
        // minimum, where the loop ends whether or not the text fits.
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
