#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CInterface.h"
#include "DateTimeText.h"

// The list's 21 rows: their labels, how a row's value is compared and the
// text its second cell receives.
namespace qm {

inline constexpr int kRowCount = 21;

inline constexpr std::array<std::u16string_view, kRowCount> kRowLabels{{
    u"Name of the interface",
    u"Index of the interface",
    u"Type of interface",
    u"Max transmission unit",
    u"Speed of the interface",
    u"Physical address of adapter",
    u"Administrative status",
    u"Operational status",
    u"Last time operational status changed",
    u"Octets received",
    u"Unicast packets received",
    u"Non-unicast packets received",
    u"Received packets discarded",
    u"Erroneous packets received",
    u"Unknown protocol packets received",
    u"Octets sent",
    u"Unicast packets sent",
    u"Non-unicast packets sent",
    u"Outgoing packets discarded",
    u"Erroneous packets sent",
    u"Output queue length",
}};

// Whether row (1-based) of current differs from the same row of shown:
// integers and date-times as numbers, texts character for character.
bool RowDiffers(int row, const CInterface& current, const CInterface& shown);

// The text of row (1-based) for the record; dates in the words of dateTime.
std::u16string RowText(int row, const CInterface& record, const IDateTimeText& dateTime);

}  // namespace qm
