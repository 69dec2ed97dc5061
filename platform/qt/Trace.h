#pragma once

#include <string>

#include "ToolkitTrace.h"

class QString;

// The shared trace (format listed in QtToolkit.h), with Qt's texts.
namespace qm::qt {

using trace::TraceLine;
using trace::TraceOn;
using trace::TraceText;
std::string TraceText(const QString& text);

// The part of a text that a control shows: up to its first NUL.
QString ShownText(const std::u16string& text);

}  // namespace qm::qt
