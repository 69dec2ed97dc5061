#pragma once

#include <string>
#include <string_view>

#include "InterfaceFields.h"

// Texts as the tool prints them: never a control character that a terminal
// would act on.
namespace qm::tool {

// UTF-8 with each C0 control, DEL and C1 control as \xHH (its code point).
std::string EscapeControls(std::string_view utf8);

// A text field of a record: up to its first NUL, tabs and line breaks as
// blanks (they would break the columns), the other controls escaped.
std::string FieldText(std::u16string_view text);

// A property's value as its column of the table shows it: a number in
// decimal, a text as FieldText gives it, a moment as its day count.
std::string ColumnText(const PropertyValue& value);

}  // namespace qm::tool
