#pragma once

#include <string>

// One line per toolkit write on standard error when QUILLMERE_TRACE=1, in the
// same words on every toolkit (the end-to-end tests read them). Callers test
// TraceOn() first so that the text is never built when tracing is off.
namespace qm::trace {

bool TraceOn();
void TraceLine(const std::string& line);

}  // namespace qm::trace
