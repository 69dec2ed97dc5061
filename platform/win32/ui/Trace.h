#pragma once

#include <string>

#include "ToolkitTrace.h"

// The shared trace (format listed in Win32Toolkit.h), with Windows' wide texts.
namespace qm::win {

using trace::TraceLine;
using trace::TraceOn;
using trace::TraceText;

// The part of a text that a control shows, as the wide string Windows takes.
std::wstring ShownText(const std::u16string& text);
std::u16string FromWide(const std::wstring& text);

}  // namespace qm::win
