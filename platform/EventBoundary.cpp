/*
 * Runs the window's handlers behind a catch-all and decides which events reach them. FormEvents
 * checks its flags and passes permitted events to RaiseEvent; what a handler throws goes to
 * Report, which records it, prints it and calls the reporter. The seen messages, the last one and
 * the reporter are shared by the whole process without a lock, so calls belong on one thread. Bind
 * comes before Load, and ticks pass only after Load.
 */
#include "EventBoundary.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <set>
#include <utility>

#include "NotifyIconData.h"
#include "Toolkit.h"
#include "ToolkitTrace.h"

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
    // Set ahead of the duplicate check, so a repeated error still counts as the latest.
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

// A message seen before is written and shown again after this; the reporter stays set.
void ResetEventErrors() {
    Seen().clear();
    Last().clear();
}

void DeliverShellCallback(FormHandlers& form, double twipsPerPixelX, std::uint32_t message,
                          std::uint32_t /*wParam*/, std::uint32_t lParam) {
    if (message != shell::kWmMouseMove) return;
    // Only the low half counts: lParam 0x00020200 at 15 twips per pixel gives 512 * 15 = 7680.
    const float x = static_cast<float>((lParam & 0xFFFFu) * twipsPerPixelX);
    RaiseEvent("Form_MouseMove", [&] { form.Form_MouseMove(0, 0, x, 0.0f); });
}

namespace {
// Fills the empty notes, so the callers can invoke both without a null check.
FormEvents::Notes Traced(FormEvents::Notes notes) {
    if (!notes.stateTaken)
        notes.stateTaken = [](WindowState now) {
            if (trace::TraceOn())
                trace::TraceLine("state " + std::to_string(static_cast<int>(now)));
        };
    if (!notes.gone)
        notes.gone = [] {
            if (trace::TraceOn()) trace::TraceLine("unload");
        };
    return notes;
}
}  // namespace

FormEvents::FormEvents() : FormEvents(Notes{}) {}

FormEvents::FormEvents(Notes notes) : m_notes(Traced(std::move(notes))) {}

void FormEvents::Bind(FormHandlers& form) {
    m_form = &form;
}

bool FormEvents::Load() {
    if (!m_form) return false;
    FormHandlers* form = m_form;
    const bool done = RaiseEvent("Form_Load", [form] { form->Form_Load(); });
    // Set even when Form_Load threw, so ticks start after a failed load too.
    m_loaded = true;
    return done;
}

void FormEvents::Raise(const char* name, void (FormHandlers::*handler)()) {
    if (!m_form || m_gone) return;
    FormHandlers* form = m_form;
    RaiseEvent(name, [form, handler] { (form->*handler)(); });
}

void FormEvents::Tick() {
    if (!Loaded() || m_ticking) return;
    m_ticking = true;
    Raise("Timer1_Timer", &FormHandlers::Timer1_Timer);
    // Reached after a throwing handler as well, since RaiseEvent stops the exception; otherwise no
    // further tick would run.
    m_ticking = false;
}

void FormEvents::StateSeen(WindowState now) {
    if (now == m_state || m_gone) return;
    // Stored before the note and Form_Resize, so the handler reads the new state and a nested
    // report of it ends at the check above.
    m_state = now;
    m_notes.stateTaken(now);
    Raise("Form_Resize", &FormHandlers::Form_Resize);
}

void FormEvents::ChangeState(WindowState now, const std::function<void()>& change) {
    // While change runs, m_state already holds the asked state, so a report of it raises nothing.
    // Putting the old state back lets the closing StateSeen see a difference and raise Form_Resize
    // once, or not at all if the state was the same.
    const WindowState before = std::exchange(m_state, now);
    struct Back {
        WindowState& state;
        WindowState before;
        // In a destructor, so the old state returns even if change throws.
        ~Back() { state = before; }
    };
    {
        Back back{m_state, before};
        change();
    }
    StateSeen(now);
}

bool FormEvents::ShellCallback(double twipsPerPixelX, std::uint32_t message, std::uint32_t wParam,
                               std::uint32_t lParam) {
    // True says only that the window was there, even for a message that DeliverShellCallback
    // drops.
    if (!m_form || m_gone) return false;
    DeliverShellCallback(*m_form, twipsPerPixelX, message, wParam, lParam);
    return true;
}

FormEvents::UnloadOutcome FormEvents::Unload() {
    if (m_unloading || m_gone) return UnloadOutcome::Ignored;
    m_unloading = true;
    // A handler that throws before setting cancel leaves 0, so the window still goes.
    int cancel = 0;
    if (FormHandlers* form = m_form) RaiseEvent("Form_Unload", [&] { form->Form_Unload(cancel); });
    m_unloading = false;
    if (cancel != 0) return UnloadOutcome::Cancelled;
    m_gone = true;
    m_notes.gone();
    return UnloadOutcome::Gone;
}

}  // namespace qm
