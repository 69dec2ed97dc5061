#pragma once

#include <string>

// One line per toolkit write on standard error when QUILLMERE_TRACE=1, in the
// same words as the Qt toolkit's trace (listed in Win32Toolkit.h). Callers
// test TraceOn() first so that the text is never built when tracing is off.
namespace qm::win {

bool TraceOn();
void TraceLine(const std::string& line);
// UTF-8, up to the first NUL.
std::string TraceText(const std::u16string& text);

// The part of a text that a control shows, as the wide string Windows takes.
std::wstring ShownText(const std::u16string& text);
std::u16string FromWide(const std::wstring& text);

}  // namespace qm::win
