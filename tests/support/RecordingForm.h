/*
 * Stands in for the window's handlers in tests: the overrides go through Note, which logs the
 * handler's name and then runs the step registered under that name, if there is one.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Toolkit.h"

namespace qm::test {

// A window that notes every handler the toolkit raises, and can run a step
// inside a handler (to see what happens nested).
class RecordingForm : public FormHandlers {
  public:
    std::vector<std::string> events;
    std::vector<float> mouseX;
    std::map<std::string, std::function<void()>> inside;
    // Copied to Cancel after Note has run, so a step inside Form_Unload can still change it.
    int cancelUnload = 0;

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
    void Form_Unload(int& Cancel) override {
        Note("Form_Unload");
        Cancel = cancelUnload;
    }
    void Timer1_Timer() override { Note("Timer1_Timer"); }
    void Combo1_Click() override { Note("Combo1_Click"); }
    void cmdExit_Click() override { Note("cmdExit_Click"); }
    void cmdHide_Click() override { Note("cmdHide_Click"); }
    void mPopRestore_Click() override { Note("mPopRestore_Click"); }
    void mPopExit_Click() override { Note("mPopExit_Click"); }
    void lvInterfaceInfo_ContextMenu() override { Note("lvInterfaceInfo_ContextMenu"); }

  private:
    // The name is logged before the step runs, so handlers raised by the step are listed after the
    // one they are nested in. An empty function in the map throws std::bad_function_call.
    void Note(const std::string& name) {
        events.push_back(name);
        if (auto it = inside.find(name); it != inside.end()) it->second();
    }
};

}  // namespace qm::test
