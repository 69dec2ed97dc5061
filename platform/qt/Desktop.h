#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace qm::qt {

class Artwork;
class ITray;

// What a desktop adds to the toolkit: its tray and its window manager's
// hints. The composition root fills it in; left empty, the window has no
// tray and no hints.
struct Desktop {
    std::function<std::unique_ptr<ITray>(const Artwork& artwork)> makeTray;
    // Before a window hidden while minimized is shown again in its normal
    // state: clears the mark that would let the window manager minimize it.
    std::function<void(QWidget& window)> startNormal;
};

}  // namespace qm::qt
