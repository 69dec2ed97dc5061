#include "Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QString>

#include "TextCodec.h"

namespace qm::qt {

bool TraceOn() {
    static const bool on = [] {
        const char* v = std::getenv("QUILLMERE_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

void TraceLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

QString ShownText(const std::u16string& text) {
    const std::u16string_view shown = UpToFirstNul(text);
    return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::string TraceText(const std::u16string& text) {
    return ShownText(text).toStdString();
}

std::string TraceText(const QString& text) {
    return text.toStdString();
}

}  // namespace qm::qt
