#pragma once

#include "ToolkitTrace.h"

// The shared trace (format listed in QtToolkit.h).
namespace qm::qt {

using trace::TraceLine;
using trace::TraceOn;

}  // namespace qm::qt
