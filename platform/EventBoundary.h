#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Where an error that escapes a handler stops: written once to standard error,
// shown once by the reporter when a toolkit has set one, and the program goes
// on. Returns whether the body ran to its end.
namespace qm {

class FormHandlers;
class IToolkit;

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

}  // namespace qm
