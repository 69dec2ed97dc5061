/*
 * Converts UTF-16 text, cut at its first NUL, to QString, and QString to UTF-8 for trace lines.
 */
#include "Trace.h"

#include <QString>

#include "TextCodec.h"

namespace qm::qt {

QString ShownText(const std::u16string& text) {
    const std::u16string_view shown = UpToFirstNul(text);
    return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::string TraceText(const QString& text) {
    return text.toStdString();
}

}  // namespace qm::qt
