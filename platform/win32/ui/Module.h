#pragma once

#include <windows.h>

namespace qm::win {

// The program's own module: every window and control of it is made with it.
inline HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

}  // namespace qm::win
