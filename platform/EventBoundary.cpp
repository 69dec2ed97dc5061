#include "EventBoundary.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <set>
#include <utility>

#include "NotifyIconData.h"
#include "Toolkit.h"

namespace qm {

namespace {
std::set<std::string>& Seen() {
    static std::set<std::string> seen;
    return seen;
}
std::string& Last() {
    static std::string last;
    return last;
}
EventErrorReporter& Reporter() {
    static EventErrorReporter reporter;
    return reporter;
}

void Report(const char* handler, const std::string& what) {
    std::string message = std::string(handler) + ": " + what;
    Last() = message;
    // A failing refresh would otherwise repeat itself five times a second.
    if (!Seen().insert(message).second) return;
    std::fprintf(stderr, "quillmere: %s\n", message.c_str());
    // A copy: the reporter may run a message loop, in which it may be replaced.
    if (const EventErrorReporter reporter = Reporter()) {
        try {
            reporter(handler, what);
        } catch (...) {
            // Already on standard error; nothing more can be done for it.
        }
    }
}
}  // namespace

bool RaiseEvent(const char* handler, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        Report(handler, e.what());
    } catch (...) {
        Report(handler, "unknown error");
    }
    return false;
}

EventErrorReporter SetEventErrorReporter(EventErrorReporter reporter) {
    return std::exchange(Reporter(), std::move(reporter));
}

const std::string& LastEventError() {
    return Last();
}

void ResetEventErrors() {
    Seen().clear();
    Last().clear();
}

void DeliverShellCallback(FormHandlers& form, double twipsPerPixelX, std::uint32_t message,
                          std::uint32_t /*wParam*/, std::uint32_t lParam) {
    if (message != shell::kWmMouseMove) return;
    const float x = static_cast<float>((lParam & 0xFFFFu) * twipsPerPixelX);
    RaiseEvent("Form_MouseMove", [&] { form.Form_MouseMove(0, 0, x, 0.0f); });
}

}  // namespace qm
