#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Where an error that escapes a handler stops: written once to standard error,
// and the program goes on.
namespace qm {

class FormHandlers;
class IToolkit;

void RaiseEvent(const char* handler, const std::function<void()>& body);

// The messages written so far, for tests.
const std::string& LastEventError();
void ResetEventErrors();

// A shell callback message reaching the window: message 512 becomes a
// mouse-move event with X = low 16 bits of lParam in pixels, in twips.
void DeliverShellCallback(FormHandlers& form, double twipsPerPixelX, std::uint32_t message,
                          std::uint32_t wParam, std::uint32_t lParam);

}  // namespace qm
