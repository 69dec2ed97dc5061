#pragma once

#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// A screen a Qt test runs on, chosen by name through QM_SCREEN.
struct Screen {
    const char* name;
    double twipsPerPixel;
    std::vector<std::pair<const char*, const char*>> environment;
};

// Puts the settings of the screen that QM_SCREEN names into the environment;
// null when it names none. Call it before the toolkit makes the application
// object, which reads them.
inline const Screen* ApplyScreen(std::span<const Screen> screens) {
    const char* name = std::getenv("QM_SCREEN");
    const Screen* chosen = nullptr;
    for (const Screen& s : screens)
        if (name && s.name == std::string(name)) chosen = &s;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (chosen)
        for (const auto& [key, value] : chosen->environment) setenv(key, value, 1);
    return chosen;
}

}  // namespace qm::test
