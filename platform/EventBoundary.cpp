#include "EventBoundary.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <set>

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
}  // namespace

void RaiseEvent(const char* handler, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        std::string message = std::string(handler) + ": " + e.what();
        Last() = message;
        // A failing refresh would otherwise repeat itself five times a second.
        if (Seen().insert(message).second) std::fprintf(stderr, "quillmere: %s\n", message.c_str());
    } catch (...) {
        std::string message = std::string(handler) + ": unknown error";
        Last() = message;
        if (Seen().insert(message).second) std::fprintf(stderr, "quillmere: %s\n", message.c_str());
    }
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
