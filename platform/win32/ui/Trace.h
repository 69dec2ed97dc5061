#pragma once

#include <string>
#include <string_view>

#include "ToolkitTrace.h"

// The shared trace (format listed in Win32Toolkit.h), with Windows' wide texts.
namespace qm::win {

using trace::TraceLine;
using trace::TraceOn;

// The wide string Windows takes, and back.
std::wstring Wide(std::u16string_view text);
std::u16string FromWide(const std::wstring& text);

}  // namespace qm::win
