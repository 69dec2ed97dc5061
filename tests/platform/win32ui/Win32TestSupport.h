/*
 * Lets a test drive a window from its own thread: the pumps dispatch messages for a time or until
 * a condition holds, and a form records the handlers that the toolkit raises meanwhile. A handler
 * runs inside such dispatching, so its record can be read once the pump returns.
 */
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Toolkit.h"

namespace qm::test {

// Dispatches the thread's messages for ms milliseconds.
inline void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message is dropped, so that it does not end the pumping early.
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until input comes, but at most 10 ms, so the end time is checked again even in a
        // quiet queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Dispatches until cond holds or the bound passes; says which.
inline bool PumpUntil(const std::function<bool()>& cond, int boundMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    // The condition is tested before the bound, so one that already holds succeeds without
    // dispatching anything.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpFor(10);
    }
    return true;
}

// A window that notes every handler the toolkit raises, and can run a step
// inside a handler (to see what happens nested).
class NotingForm : public FormHandlers {
  public:
    std::vector<std::string> events;
    std::vector<float> mouseX;
    std::map<std::string, std::function<void()>> inside;

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e == name;
        return n;
    }

    void Form_Load() override { Note("Form_Load"); }
    void Form_MouseMove(int, int, float X, float) override {
        mouseX.push_back(X);
        Note("Form_MouseMove");
    }
    void Form_Resize() override { Note("Form_Resize"); }
    void Form_Unload(int&) override { Note("Form_Unload"); }
    void Timer1_Timer() override { Note("Timer1_Timer"); }
    void Combo1_Click() override { Note("Combo1_Click"); }
    void cmdExit_Click() override { Note("cmdExit_Click"); }
    void cmdHide_Click() override { Note("cmdHide_Click"); }
    void mPopRestore_Click() override { Note("mPopRestore_Click"); }
    void mPopExit_Click() override { Note("mPopExit_Click"); }

  private:
    void Note(const std::string& name) {
        events.push_back(name);
        // The event is recorded first, so a step that raises further handlers finds its own event
        // ahead of theirs.
        if (auto it = inside.find(name); it != inside.end()) it->second();
    }
};

}  // namespace qm::test
