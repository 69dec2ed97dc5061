#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "EventBoundary.h"
#include "NotifyIconData.h"
#include "Toolkit.h"

namespace qm {
namespace {

TEST(EventBoundary, EachDistinctErrorIsWrittenOnceAndTheCallerGoesOn) {
    ResetEventErrors();
    testing::internal::CaptureStderr();
    for (int tick = 0; tick < 5; ++tick)
        RaiseEvent("Timer1_Timer", [] { throw std::runtime_error("cannot read"); });
    RaiseEvent("Combo1_Click", [] { throw std::out_of_range("invalid index"); });
    RaiseEvent("Timer1_Timer", [] { throw 42; });
    bool ran = false;
    RaiseEvent("Timer1_Timer", [&] { ran = true; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmere: Timer1_Timer: cannot read\n"
              "quillmere: Combo1_Click: invalid index\n"
              "quillmere: Timer1_Timer: unknown error\n");
    EXPECT_TRUE(ran);
    EXPECT_EQ(LastEventError(), "Timer1_Timer: unknown error");
}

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

}  // namespace
}  // namespace qm
