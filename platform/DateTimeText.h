#pragma once

#include <memory>
#include <optional>
#include <string>

#include "OleDate.h"

// The date-time text the window shows: the OS's own conversion of a date-time
// value under the user's locale, passed to the window by the program's start.
namespace qm {

class IDateTimeText {
  public:
    virtual ~IDateTimeText() = default;
    // The short date, a blank and the long time; no time at exactly midnight,
    // no date on the zero date, no time-zone name. A value outside the dates an
    // OLE date can hold (or not a number) gives the empty text.
    virtual std::u16string Text(OleDate value) const = 0;
};

// What a value's text shows, for implementations that format the parts
// themselves: the calendar day and the time of day rounded to the second.
struct DateTimeParts {
    int year = 0;     // 100 to 9999
    int month = 0;    // 1 to 12
    int day = 0;      // 1 to 31
    int hour = 0;     // 0 to 23
    int minute = 0;   // 0 to 59
    int second = 0;   // 0 to 59
    int weekday = 0;  // 0 Sunday to 6
    int yearDay = 0;  // 0 to 365
    bool withDate = false;
    bool withTime = false;
};

// Nothing for a value that has no text.
std::optional<DateTimeParts> SplitDateTime(OleDate value);

// Without any locale: "mm/dd/yy HH:MM:SS", as the C locale writes it.
std::shared_ptr<const IDateTimeText> MakePlainDateTimeText();

}  // namespace qm
