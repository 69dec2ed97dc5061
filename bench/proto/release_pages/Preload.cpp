// Loaded with LD_PRELOAD into any program (the window, the empty Qt window):
// five seconds in, once start-up is over, it lets go of the loaded objects'
// unwritten pages. A prototype for the resident runner, never part of the
// program: it lowers the pages counted, not what the program loads, and
// drops a debugger's breakpoints placed in code before it runs.
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

#include "ResidentPages.h"

namespace {

// QM_RELEASE_PAGES_AFTER_MS overrides the five seconds (the tests wait less).
unsigned DelayMs() {
    const char* text = std::getenv("QM_RELEASE_PAGES_AFTER_MS");
    if (text == nullptr || *text == '\0') return 5000;
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

void* ReleaseLater(void* delayMs) {
    const auto ms = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(delayMs));
    usleep(static_cast<useconds_t>(ms) * 1000);
    qm::bench::ReleaseUnwrittenPages();
    return nullptr;
}

__attribute__((constructor)) void StartReleaseTimer() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    pthread_create(&thread, &attr, ReleaseLater,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(DelayMs())));
    pthread_attr_destroy(&attr);
}

}  // namespace
