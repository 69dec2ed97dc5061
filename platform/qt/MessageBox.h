#pragma once

#include <memory>

#include "Seams.h"

namespace qm::qt {

// A modal message box: the text, one OK button, no icon, the given title.
std::shared_ptr<IMessageBox> MakeMessageBox();

}  // namespace qm::qt
