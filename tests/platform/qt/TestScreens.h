#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// A screen a Qt test runs on, chosen by name through QM_SCREEN: by default
// one large enough for the design at every setting the tests use, so that the
// window is laid out at the screen's own twips per pixel (the offscreen
// platform's own screen is 800 x 600).
struct Screen {
    const char* name;
    // 0 where the design does not fit the screen and is laid out smaller.
    double twipsPerPixel;
    std::vector<std::pair<const char*, const char*>> environment;
    int width = 3840;
    int height = 2400;
};

// The offscreen platform on a screen of that size, through a configuration
// file that is removed when the test ends.
class OffscreenScreen {
  public:
    OffscreenScreen(int width, int height) {
        char path[] = "/tmp/qm-test-screen-XXXXXX.json";
        const int fd = mkstemps(path, 5);
        if (fd < 0) return;
        const std::string config =
            "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " +
            std::to_string(width) + ", \"height\": " + std::to_string(height) + "}]}\n";
        const bool written =
            write(fd, config.data(), config.size()) == static_cast<ssize_t>(config.size());
        close(fd);
        if (written) m_path = path;
    }
    ~OffscreenScreen() {
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    // The platform to ask for: the offscreen one on this screen.
    std::string Platform() const {
        return m_path.empty() ? "offscreen" : "offscreen:configfile=" + m_path;
    }

  private:
    std::string m_path;
};

// Puts the settings of the screen that QM_SCREEN names into the environment;
// null when it names none. Call it before the toolkit makes the application
// object, which reads them.
inline const Screen* ApplyScreen(std::span<const Screen> screens) {
    const char* name = std::getenv("QM_SCREEN");
    const Screen* chosen = nullptr;
    for (const Screen& s : screens)
        if (name && s.name == std::string(name)) chosen = &s;
    static const OffscreenScreen offscreen(chosen ? chosen->width : Screen{}.width,
                                           chosen ? chosen->height : Screen{}.height);
    setenv("QT_QPA_PLATFORM", offscreen.Platform().c_str(), 1);
    if (chosen)
        for (const auto& [key, value] : chosen->environment) setenv(key, value, 1);
    return chosen;
}

}  // namespace qm::test
