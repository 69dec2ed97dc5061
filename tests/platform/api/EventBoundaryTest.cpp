/*
 * Drives the layer between outside events and a form's handlers. RaiseEvent runs one handler and
 * turns what it throws into a line on stderr, DeliverShellCallback turns a shell message into a
 * mouse move, and FormEvents decides from the window's state what gets through. FormEvents is
 * tested with scripts of named steps that write to the same list as the recording form, so one
 * comparison covers handlers, notes and results in their order. The errors already written are
 * remembered outside any one object, so the tests that raise errors call ResetEventErrors first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "EventBoundary.h"
#include "NamedCases.h"
#include "NotifyIconData.h"
#include "RecordingForm.h"
#include "Toolkit.h"

namespace qm {
namespace {

TEST(EventBoundary, EachDistinctErrorIsWrittenOnceAndTheCallerGoesOn) {
    ResetEventErrors();
    testing::internal::CaptureStderr();
    // Five ticks with the same handler and text make one line; another handler or another text
    // makes a new one.
    for (int tick = 0; tick < 5; ++tick)
        RaiseEvent("Timer1_Timer", [] { throw std::runtime_error("cannot read"); });
    RaiseEvent("Combo1_Click", [] { throw std::out_of_range("invalid index"); });
    // Not a std::exception, so there is no text to take and a fixed one stands in.
    RaiseEvent("Timer1_Timer", [] { throw 42; });
    bool ran = false;
    // A remembered error silences its message, not the handler, which must still run.
    RaiseEvent("Timer1_Timer", [&] { ran = true; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmere: Timer1_Timer: cannot read\n"
              "quillmere: Combo1_Click: invalid index\n"
              "quillmere: Timer1_Timer: unknown error\n");
    EXPECT_TRUE(ran);
    // The call that went well has not cleared the last error.
    EXPECT_EQ(LastEventError(), "Timer1_Timer: unknown error");
}

// Keeps the X of each mouse move. The other handlers do nothing, so a message sent to the wrong
// one shows as a missing X.
class MouseMoves final : public FormHandlers {
  public:
    void Form_Load() override {}
    void Form_MouseMove(int, int, float X, float) override { xs.push_back(X); }
    void Form_Resize() override {}
    void Form_Unload(int&) override {}
    void Timer1_Timer() override {}
    void Combo1_Click() override {}
    void cmdExit_Click() override {}
    void cmdHide_Click() override {}
    void mPopRestore_Click() override {}
    void mPopExit_Click() override {}
    std::vector<float> xs;
};

TEST(ShellCallback, OnlyTheMouseMoveMessageBecomesAMouseMoveInTwips) {
    struct Case {
        const char* name;
        std::uint32_t message;
        std::uint32_t lParam;
        double twipsPerPixel;
        std::vector<float> xs;
    };
    // X is the low 16 bits of lParam times the twips per pixel: left button up is 514, and 514 *
    // 15 = 7710; right button up is 517, and 517 * 12 = 6204. With 0x10000 added the product is
    // the same.
    const Case cases[] = {
        {"left up at 15", shell::kWmMouseMove, shell::kWmLButtonUp, 15.0, {7710.0f}},
        {"right up at 12", shell::kWmMouseMove, shell::kWmRButtonUp, 12.0, {6204.0f}},
        {"high bits ignored", shell::kWmMouseMove, 0x10000u | shell::kWmLButtonUp, 15.0, {7710.0f}},
        {"another callback message", shell::kWmLButtonUp, shell::kWmLButtonUp, 15.0, {}},
        {"no callback message", 0, shell::kWmLButtonUp, 15.0, {}},
    };
    for (const Case& c : cases) {
        MouseMoves form;
        DeliverShellCallback(form, c.twipsPerPixel, c.message, 1, c.lParam);
        EXPECT_EQ(form.xs, c.xs) << c.name;
    }
}

// The rules on their own: the form notes each handler raised, and steps may
// run inside a handler, as a message box or a stop signal runs them there.
using Steps = std::vector<std::string>;

using test_support::PrintTo;

struct EventsCase {
    const char* name;
    // These steps run while the handler is still on the stack, which is how re-entry is made. In
    // OneUnloadAtATime the inner unload returns first, so its "unload ignored" stands before the
    // "noted unload" and "unload gone" of the outer one.
    std::map<std::string, Steps> inside;  // by handler
    Steps steps;
    // The handlers raised, the notes ("noted ...") and what the steps report.
    std::vector<std::string> through;
};

const EventsCase kEventsCases[] = {
    {"NoTickBeforeTheLoadHandlerHasReturned",
     {{"Form_Load", {"tick", "loaded?"}}},
     {"bind", "tick", "loaded?", "load", "loaded?", "tick"},
     {"not loaded", "Form_Load", "not loaded", "loaded", "Timer1_Timer"}},
    {"NoTickInsideATick",
     {{"Timer1_Timer", {"tick"}}},
     {"bind", "load", "tick", "tick"},
     {"Form_Load", "Timer1_Timer", "Timer1_Timer"}},
    {"ATickThatThrowsLetsTheNextOneThrough",
     {{"Timer1_Timer", {"throw"}}},
     {"bind", "load", "tick", "tick"},
     {"Form_Load", "Timer1_Timer", "Timer1_Timer"}},
    {"NothingReachesHandlersNotYetBound",
     {},
     {"click", "callback", "tick", "minimize", "bind", "click"},
     {"callback refused", "noted state 1", "cmdExit_Click"}},
    {"TheShellsCallbackAndClicksReachABoundWindow",
     {},
     {"bind", "callback", "click"},
     {"Form_MouseMove", "cmdExit_Click"}},
    {"OneUnloadAtATime",
     {{"Form_Unload", {"unload"}}},
     {"bind", "load", "unload"},
     {"Form_Load", "Form_Unload", "unload ignored", "noted unload", "unload gone"}},
    {"ACancelledUnloadKeepsTheWindowGoing",
     {},
     {"bind", "load", "cancel", "unload", "tick", "keep", "unload"},
     {"Form_Load", "Form_Unload", "unload cancelled", "Timer1_Timer", "Form_Unload", "noted unload",
      "unload gone"}},
    {"NothingOnceTheWindowIsGone",
     {},
     {"bind", "load", "unload", "tick", "click", "minimize", "callback", "unload", "loaded?"},
     {"Form_Load", "Form_Unload", "noted unload", "unload gone", "callback refused",
      "unload ignored", "not loaded"}},
    {"AnUnloadInsideTheLoadHandlerLetsNoTickThrough",
     {{"Form_Load", {"unload"}}},
     {"bind", "load", "tick", "loaded?"},
     {"Form_Load", "Form_Unload", "noted unload", "unload gone", "not loaded"}},
    {"AStateReportedWhileTheWindowChangesItResizesOnce",
     {},
     {"bind", "load", "ask minimized", "ask minimized", "minimize", "ask normal"},
     {"Form_Load", "noted state 1", "Form_Resize", "noted state 0", "Form_Resize"}},
};

class FormEventsRules : public ::testing::TestWithParam<EventsCase> {};

TEST_P(FormEventsRules, LetThroughOnlyWhatTheWindowMayGet) {
    const EventsCase& c = GetParam();
    ResetEventErrors();
    test::RecordingForm form;
    std::vector<std::string>& out = form.events;
    // The first callback hears of a new state before Form_Resize is raised, and even before a form
    // is bound. The second is called after Form_Unload, and not when the form cancelled it.
    FormEvents events({
        [&](WindowState now) {
            out.push_back("noted state " + std::to_string(static_cast<int>(now)));
        },
        [&] { out.push_back("noted unload"); },
    });
    // Declared empty first because steps can lead to more steps: the form's lambdas hold a
    // reference to it and call it only when a handler is raised, after it has been set.
    std::function<void(const Steps&)> run;
    // The steps referred to live in the constant table, so the references outlast this loop.
    for (const auto& [handler, steps] : c.inside)
        form.inside[handler] = [&run, &steps] { run(steps); };
    run = [&](const Steps& steps) {
        for (const std::string& step : steps) {
            if (step == "bind") {
                events.Bind(form);
            } else if (step == "load") {
                events.Load();
            } else if (step == "loaded?") {
                out.push_back(events.Loaded() ? "loaded" : "not loaded");
            } else if (step == "tick") {
                events.Tick();
            } else if (step == "click") {
                events.Raise("cmdExit_Click", &FormHandlers::cmdExit_Click);
            } else if (step == "callback") {
                // An accepted callback adds nothing here, since the form notes its own
                // Form_MouseMove.
                if (!events.ShellCallback(15.0, shell::kWmMouseMove, 1, shell::kWmLButtonUp))
                    out.push_back("callback refused");
            } else if (step == "minimize" || step == "normal") {
                events.StateSeen(step == "minimize" ? WindowState::Minimized : WindowState::Normal);
            } else if (step == "ask minimized" || step == "ask normal") {
                // The state is seen twice, by the change and by the report within it, yet one note
                // and one Form_Resize must come of it. Asking for the state already held gives
                // neither.
                const WindowState now =
                    step == "ask minimized" ? WindowState::Minimized : WindowState::Normal;
                // The window manager reports the new state before the change returns.
                events.ChangeState(now, [&] { events.StateSeen(now); });
            } else if (step == "cancel" || step == "keep") {
                // Sets the form's answer for later unloads; it holds until the opposite step.
                form.cancelUnload = step == "cancel";
            } else if (step == "unload") {
                switch (events.Unload()) {
                    case FormEvents::UnloadOutcome::Ignored:
                        out.push_back("unload ignored");
                        break;
                    case FormEvents::UnloadOutcome::Cancelled:
                        out.push_back("unload cancelled");
                        break;
                    case FormEvents::UnloadOutcome::Gone:
                        out.push_back("unload gone");
                        break;
                }
            } else if (step == "throw") {
                // Meant for steps inside a handler, where the event boundary catches it. Among the
                // outer steps it would leave the test.
                throw std::runtime_error("cannot read");
            } else {
                // FAIL returns from this lambda, so the steps after an unknown one are not run.
                FAIL() << "no step " << step;
            }
        }
    };
    // The case that throws writes its error to stderr; it is captured and dropped, as this test
    // compares only the list.
    testing::internal::CaptureStderr();
    run(c.steps);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, c.through);
}

INSTANTIATE_TEST_SUITE_P(Sequences, FormEventsRules, ::testing::ValuesIn(kEventsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
