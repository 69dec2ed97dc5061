#pragma once

#include <memory>

#include "DateTimeText.h"
#include "Seams.h"

// The locale's 8-bit code page and its date-time text, through iconv and
// nl_langinfo.
namespace qm::posix {

std::shared_ptr<IAnsiDecoder> MakeAnsiDecoder();
// strftime's %x and %X in the process's LC_TIME, decoded from its code set.
std::shared_ptr<const IDateTimeText> MakeDateTimeText();

}  // namespace qm::posix
