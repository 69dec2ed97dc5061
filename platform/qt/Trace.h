#pragma once

#include <string>

class QString;

// One line per toolkit write on standard error when QUILLMERE_TRACE=1; the
// format is listed in QtToolkit.h. Callers test TraceOn() first so that the
// text is never built when tracing is off.
namespace qm::qt {

bool TraceOn();
void TraceLine(const std::string& line);
std::string TraceText(const std::u16string& text);
std::string TraceText(const QString& text);

// The part of a text that a control shows: up to its first NUL.
QString ShownText(const std::u16string& text);

}  // namespace qm::qt
