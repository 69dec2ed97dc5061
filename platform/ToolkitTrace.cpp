/*
 * Writes trace lines to standard error, each flushed at once; the switch is read once, so later
 * environment changes go unseen.
 */
#include "ToolkitTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm::trace {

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

}  // namespace qm::trace
