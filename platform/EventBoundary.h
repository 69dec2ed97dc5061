#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Toolkit.h"

// Where an error that escapes a handler stops: written once to standard error,
// shown once by the reporter when a toolkit has set one, and the program goes
// on. Returns whether the body ran to its end.
namespace qm {

bool RaiseEvent(const char* handler, const std::function<void()>& body);

// Shows the user an error that escaped a handler; what is the error's own text.
using EventErrorReporter = std::function<void(const char* handler, const std::string& what)>;
// Sets the reporter (an empty one: none) and returns the one it replaces.
EventErrorReporter SetEventErrorReporter(EventErrorReporter reporter);

// The messages written so far, for tests.
const std::string& LastEventError();
void ResetEventErrors();

// A shell callback message reaching the window: message 512 becomes a
// mouse-move event with X = low 16 bits of lParam in pixels, in twips.
void DeliverShellCallback(FormHandlers& form, double twipsPerPixelX, std::uint32_t message,
                          std::uint32_t wParam, std::uint32_t lParam);

// Which of the window's events get through, the same on every toolkit: none
// before the handlers are bound or once the window is gone; no tick before
// Form_Load has returned, nor inside another tick (a message box in a tick
// runs the event loop); Form_Resize once per change of state; one Form_Unload
// at a time. Each event is raised through RaiseEvent.
class FormEvents {
  public:
    // What the toolkit writes down as the window changes: the state taken
    // (before its Form_Resize) and the window gone (after its Form_Unload).
    // Left empty, each is a trace line, "state <n>" and "unload".
    struct Notes {
        std::function<void(WindowState now)> stateTaken;
        std::function<void()> gone;
    };
    // Ignored: an unload is running already, or the window is gone.
    enum class UnloadOutcome { Ignored, Cancelled, Gone };

    FormEvents();
    explicit FormEvents(Notes notes);

    void Bind(FormHandlers& form);
    bool Bound() const { return m_form != nullptr; }
    // Raises Form_Load; says whether it ran to its end.
    bool Load();
    // Form_Load has returned and the window is not gone: ticks and the
    // list's menu reach it.
    bool Loaded() const { return m_loaded && !m_gone; }
    bool Gone() const { return m_gone; }
    WindowState State() const { return m_state; }

    void Raise(const char* name, void (FormHandlers::*handler)());
    void Tick();
    // A state the window manager reports; a new one raises Form_Resize.
    void StateSeen(WindowState now);
    // The window asks for a state: change makes it, and a state reported
    // while it runs is taken as the asked one; Form_Resize follows the change.
    void ChangeState(WindowState now, const std::function<void()>& change);
    // The shell's callback reaching the window; whether it got through.
    bool ShellCallback(double twipsPerPixelX, std::uint32_t message, std::uint32_t wParam,
                       std::uint32_t lParam);
    // Raises Form_Unload unless one is running or the window is gone. When the
    // handler leaves Cancel at 0 the window is gone, and the toolkit takes it
    // away (its timer, its icon, the event loop).
    UnloadOutcome Unload();

  private:
    Notes m_notes;
    FormHandlers* m_form = nullptr;
    bool m_loaded = false;
    bool m_ticking = false;
    bool m_unloading = false;
    bool m_gone = false;
    WindowState m_state = WindowState::Normal;
};

}  // namespace qm
