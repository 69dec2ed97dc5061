#pragma once

#include <windows.h>

namespace qm::win {

// An entry of user32 that older systems and Wine may lack; null then.
template <typename F>
F UserEntry(const char* name) {
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), name)));
}

}  // namespace qm::win
