#pragma once

#include <array>
#include <string>
#include <string_view>

#include "DateTimeText.h"
#include "InterfaceFields.h"

// The list's 21 rows in one table: the label of each, the record's property it
// shows and the text its second cell receives. A change of the value is told
// by the property's kind: texts character for character (length and letter
// case count), numbers as unsigned 32-bit values, moments as day counts.
// Start-up adds the labels, the refresh compares and writes by it.
namespace qm {

// What the second cell receives.
enum class Written {
    TheText,
    Decimal,
    InterfaceTypeWord,
    AdminStatusWord,
    OperationalStatusWord,
    DateTimeText,
    GroupedNine,    // "### ### ###"
    GroupedTwelve,  // "### ### ### ###"
};

struct InterfaceRow {
    std::u16string_view label;
    const PropertyDoc* property;
    Written written;
};

inline constexpr int kRowCount = 21;

inline constexpr std::array<InterfaceRow, kRowCount> kInterfaceRows{{
    {u"Name of the interface", &Property("InterfaceName"), Written::TheText},
    {u"Index of the interface", &Property("InterfaceIndex"), Written::Decimal},
    {u"Type of interface", &Property("InterfaceType"), Written::InterfaceTypeWord},
    {u"Max transmission unit", &Property("MaximumTransmissionUnit"), Written::Decimal},
    {u"Speed of the interface", &Property("Speed"), Written::GroupedNine},
    {u"Physical address of adapter", &Property("AdapterAddress"), Written::TheText},
    {u"Administrative status", &Property("AdminStatus"), Written::AdminStatusWord},
    {u"Operational status", &Property("OperationalStatus"), Written::OperationalStatusWord},
    {u"Last time operational status changed", &Property("LastChange"), Written::DateTimeText},
    {u"Octets received", &Property("OctetsReceived"), Written::GroupedTwelve},
    {u"Unicast packets received", &Property("UnicastPacketsReceived"), Written::Decimal},
    {u"Non-unicast packets received", &Property("NonunicastPacketsReceived"), Written::Decimal},
    {u"Received packets discarded", &Property("DiscardedIncomingPackets"), Written::Decimal},
    {u"Erroneous packets received", &Property("IncomingErrors"), Written::Decimal},
    {u"Unknown protocol packets received", &Property("UnknownProtocolPackets"), Written::Decimal},
    {u"Octets sent", &Property("OctetsSent"), Written::GroupedTwelve},
    {u"Unicast packets sent", &Property("UnicastPacketsSent"), Written::Decimal},
    {u"Non-unicast packets sent", &Property("NonunicastPacketsSent"), Written::Decimal},
    {u"Outgoing packets discarded", &Property("DiscardedOutgoingPackets"), Written::Decimal},
    {u"Erroneous packets sent", &Property("OutgoingErrors"), Written::Decimal},
    {u"Output queue length", &Property("OutputQueueLength"), Written::Decimal},
}};

// The two rows behind the 21 that the user may ask for: the shown
// interface's rates over the last second.
inline constexpr int kReceiveRateRow = kRowCount + 1;
inline constexpr int kSendRateRow = kRowCount + 2;
inline constexpr std::array<std::u16string_view, 2> kRateRowLabels{u"Receive rate", u"Send rate"};

// Whether row (1-based) of current differs from the same row of shown, compared
// as the table says. A row outside 1..21 throws std::out_of_range("invalid index").
bool RowDiffers(int row, const CInterface& current, const CInterface& shown);

// The text of row (1-based) for the record; dates in the words of dateTime.
std::u16string RowText(int row, const CInterface& record, const IDateTimeText& dateTime);

}  // namespace qm
