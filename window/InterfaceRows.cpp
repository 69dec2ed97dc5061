#include "InterfaceRows.h"

#include <cstdint>
#include <stdexcept>
#include <variant>

#include "Texts.h"

namespace qm {

namespace {

using RowValue = std::variant<std::uint32_t, std::u16string, OleDate>;

RowValue ValueOf(int row, const CInterface& r) {
    switch (row) {
        case 1:
            return r.InterfaceName();
        case 2:
            return r.InterfaceIndex();
        case 3:
            return r.InterfaceType();
        case 4:
            return r.MaximumTransmissionUnit();
        case 5:
            return r.Speed();
        case 6:
            return r.AdapterAddress();
        case 7:
            return r.AdminStatus();
        case 8:
            return r.OperationalStatus();
        case 9:
            return r.LastChange();
        case 10:
            return r.OctetsReceived();
        case 11:
            return r.UnicastPacketsReceived();
        case 12:
            return r.NonunicastPacketsReceived();
        case 13:
            return r.DiscardedIncomingPackets();
        case 14:
            return r.IncomingErrors();
        case 15:
            return r.UnknownProtocolPackets();
        case 16:
            return r.OctetsSent();
        case 17:
            return r.UnicastPacketsSent();
        case 18:
            return r.NonunicastPacketsSent();
        case 19:
            return r.DiscardedOutgoingPackets();
        case 20:
            return r.OutgoingErrors();
        case 21:
            return r.OutputQueueLength();
        default:
            throw std::out_of_range("invalid index");
    }
}

}  // namespace

bool RowDiffers(int row, const CInterface& current, const CInterface& shown) {
    return ValueOf(row, current) != ValueOf(row, shown);
}

std::u16string RowText(int row, const CInterface& r, const IDateTimeText& dateTime) {
    switch (row) {
        case 1:
            return r.InterfaceName();
        case 3:
            return InterfaceTypeText(r.InterfaceType());
        case 5:
            return GroupedNumberText(r.Speed(), kNinePlaces);
        case 6:
            return r.AdapterAddress();
        case 7:
            return AdminStatusText(r.AdminStatus());
        case 8:
            return OperationalStatusText(r.OperationalStatus());
        case 9:
            return dateTime.Text(r.LastChange());
        case 10:
            return GroupedNumberText(r.OctetsReceived(), kTwelvePlaces);
        case 16:
            return GroupedNumberText(r.OctetsSent(), kTwelvePlaces);
        default:
            return DecimalText(std::get<std::uint32_t>(ValueOf(row, r)));
    }
}

}  // namespace qm
