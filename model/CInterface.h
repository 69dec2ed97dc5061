#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "IfTableRow.h"
#include "OleDate.h"

namespace qm {

// One row of the interface table: a plain record, shared by reference.
class CInterface {
  public:
    const std::u16string& InterfaceName() const { return m_InterfaceName; }
    // The text setters copy into the record's own text, which keeps its room
    // when the reader writes a record over.
    void InterfaceName(std::u16string_view strNewValue) { m_InterfaceName.assign(strNewValue); }
    std::uint32_t InterfaceIndex() const { return m_InterfaceIndex; }
    void InterfaceIndex(std::uint32_t lngNewValue) { m_InterfaceIndex = lngNewValue; }
    std::uint32_t InterfaceType() const { return m_InterfaceType; }
    void InterfaceType(std::uint32_t NewValue) { m_InterfaceType = NewValue; }
    std::uint32_t Speed() const { return m_Speed; }
    void Speed(std::uint32_t lngNewValue) { m_Speed = lngNewValue; }
    const std::u16string& AdapterAddress() const { return m_AdapterAddress; }
    void AdapterAddress(std::u16string_view strNewValue) { m_AdapterAddress.assign(strNewValue); }
    std::uint32_t AdminStatus() const { return m_AdminStatus; }
    void AdminStatus(std::uint32_t NewValue) { m_AdminStatus = NewValue; }
    std::uint32_t OperationalStatus() const { return m_OperationalStatus; }
    void OperationalStatus(std::uint32_t NewValue) { m_OperationalStatus = NewValue; }
    OleDate LastChange() const { return m_LastChange; }
    void LastChange(OleDate datNewValue) { m_LastChange = datNewValue; }
    std::uint32_t OctetsReceived() const { return m_OctetsReceived; }
    void OctetsReceived(std::uint32_t lngNewValue) { m_OctetsReceived = lngNewValue; }
    std::uint32_t UnicastPacketsReceived() const { return m_UnicastPacketsReceived; }
    void UnicastPacketsReceived(std::uint32_t lngNewValue) {
        m_UnicastPacketsReceived = lngNewValue;
    }
    std::uint32_t MaximumTransmissionUnit() const { return m_MaximumTransmissionUnit; }
    void MaximumTransmissionUnit(std::uint32_t lngNewValue) {
        m_MaximumTransmissionUnit = lngNewValue;
    }
    std::uint32_t NonunicastPacketsReceived() const { return m_NonunicastPacketsReceived; }
    void NonunicastPacketsReceived(std::uint32_t lngNewValue) {
        m_NonunicastPacketsReceived = lngNewValue;
    }
    std::uint32_t DiscardedIncomingPackets() const { return m_DiscardedIncomingPackets; }
    void DiscardedIncomingPackets(std::uint32_t lngNewValue) {
        m_DiscardedIncomingPackets = lngNewValue;
    }
    std::uint32_t IncomingErrors() const { return m_IncomingErrors; }
    void IncomingErrors(std::uint32_t lngNewValue) { m_IncomingErrors = lngNewValue; }
    std::uint32_t UnknownProtocolPackets() const { return m_UnknownProtocolPackets; }
    void UnknownProtocolPackets(std::uint32_t lngNewValue) {
        m_UnknownProtocolPackets = lngNewValue;
    }
    std::uint32_t OctetsSent() const { return m_OctetsSent; }
    void OctetsSent(std::uint32_t lngNewValue) { m_OctetsSent = lngNewValue; }
    std::uint32_t UnicastPacketsSent() const { return m_UnicastPacketsSent; }
    void UnicastPacketsSent(std::uint32_t lngNewValue) { m_UnicastPacketsSent = lngNewValue; }
    std::uint32_t NonunicastPacketsSent() const { return m_NonunicastPacketsSent; }
    void NonunicastPacketsSent(std::uint32_t lngNewValue) { m_NonunicastPacketsSent = lngNewValue; }
    std::uint32_t DiscardedOutgoingPackets() const { return m_DiscardedOutgoingPackets; }
    void DiscardedOutgoingPackets(std::uint32_t lngNewValue) {
        m_DiscardedOutgoingPackets = lngNewValue;
    }
    std::uint32_t OutgoingErrors() const { return m_OutgoingErrors; }
    void OutgoingErrors(std::uint32_t lngNewValue) { m_OutgoingErrors = lngNewValue; }
    std::uint32_t OutputQueueLength() const { return m_OutputQueueLength; }
    void OutputQueueLength(std::uint32_t lngNewValue) { m_OutputQueueLength = lngNewValue; }
    const std::u16string& InterfaceDescription() const { return m_InterfaceDescription; }
    void InterfaceDescription(std::u16string_view strNewValue) {
        m_InterfaceDescription.assign(strNewValue);
    }

  private:
    std::u16string m_InterfaceName;
    std::uint32_t m_InterfaceIndex = 0;
    std::uint32_t m_InterfaceType = 0;
    std::uint32_t m_Speed = 0;
    std::u16string m_AdapterAddress;
    std::uint32_t m_AdminStatus = 0;
    std::uint32_t m_OperationalStatus = 0;
    OleDate m_LastChange = kZeroDate;
    std::uint32_t m_OctetsReceived = 0;
    std::uint32_t m_UnicastPacketsReceived = 0;
    std::uint32_t m_MaximumTransmissionUnit = 0;
    std::uint32_t m_NonunicastPacketsReceived = 0;
    std::uint32_t m_DiscardedIncomingPackets = 0;
    std::uint32_t m_IncomingErrors = 0;
    std::uint32_t m_UnknownProtocolPackets = 0;
    std::uint32_t m_OctetsSent = 0;
    std::uint32_t m_UnicastPacketsSent = 0;
    std::uint32_t m_NonunicastPacketsSent = 0;
    std::uint32_t m_DiscardedOutgoingPackets = 0;
    std::uint32_t m_OutgoingErrors = 0;
    std::uint32_t m_OutputQueueLength = 0;
    std::u16string m_InterfaceDescription;
};

// A property's value as the record holds it; a text is a view into the record.
using PropertyValue = std::variant<std::uint32_t, std::u16string_view, OleDate>;

namespace property {
template <std::uint32_t (CInterface::*Get)() const>
PropertyValue Integer(const CInterface& r) {
    return (r.*Get)();
}
template <const std::u16string& (CInterface::*Get)() const>
PropertyValue Text(const CInterface& r) {
    return std::u16string_view((r.*Get)());
}
template <OleDate (CInterface::*Get)() const>
PropertyValue Date(const CInterface& r) {
    return PropertyValue(std::in_place_type<OleDate>, (r.*Get)());
}
}  // namespace property

// The setter of a number that the record takes as the row holds it; none
// where the reader makes the value of its own. Whether there is one is a
// flag: where null checks are kept (the sanitizers' build), comparing a
// function's address with null is no constant expression.
struct Setter {
    void (CInterface::*set)(std::uint32_t) = nullptr;
    bool given = false;

    constexpr Setter() = default;
    constexpr Setter(void (CInterface::*s)(std::uint32_t)) : set(s), given(true) {}
    Setter(std::nullptr_t) = delete;  // none is Setter{}
    constexpr explicit operator bool() const { return given; }
};

// The record's fields in their declared order: each property's name (the
// tool's column), its documentation text, how to get its value, where the row
// holds it and, for a number the record takes as the row holds it, its
// setter. A run of bytes has the row's count of its valid ones beside it.
// The row's reader and writer, the table reader and the tool all go by it.
struct PropertyDoc {
    std::string_view name;
    std::string_view doc;
    PropertyValue (*value)(const CInterface& r);
    iftable::Field field;
    Setter set{};
    iftable::Field length{};
};

inline constexpr std::array<PropertyDoc, 22> kInterfaceProperties = [] {
    using namespace iftable;
    using P = PropertyDoc;
    return std::array<PropertyDoc, 22>{{
        P{"InterfaceName",
          "String that contains the name of the interface. ",
          property::Text<&CInterface::InterfaceName>,
          {&Row::name, kNameOffset}},
        P{"InterfaceIndex",
          "Specifies the index that identifies the interface.",
          property::Integer<&CInterface::InterfaceIndex>,
          {&Row::index, kIndexOffset},
          &CInterface::InterfaceIndex},
        P{"InterfaceType",
          "Specifies the type of interface.",
          property::Integer<&CInterface::InterfaceType>,
          {&Row::type, kTypeOffset},
          &CInterface::InterfaceType},
        P{"Speed",
          "Specifies the speed of the interface in bits per second.",
          property::Integer<&CInterface::Speed>,
          {&Row::speed, kSpeedOffset},
          &CInterface::Speed},
        P{"AdapterAddress",
          "Specifies the physical address of the adapter for this interface.",
          property::Text<&CInterface::AdapterAddress>,
          {&Row::physAddr, kPhysAddrOffset},
          Setter{},
          {&Row::physAddrLen, kPhysAddrLenOffset}},
        P{"AdminStatus",
          "Specifies the interface is administratively enabled or disabled. ",
          property::Integer<&CInterface::AdminStatus>,
          {&Row::adminStatus, kAdminStatusOffset},
          &CInterface::AdminStatus},
        P{"OperationalStatus",
          "Specifies the operational status of the interface.",
          property::Integer<&CInterface::OperationalStatus>,
          {&Row::operStatus, kOperStatusOffset},
          &CInterface::OperationalStatus},
        P{"LastChange",
          "Specifies the last time the operational status changed.",
          property::Date<&CInterface::LastChange>,
          {&Row::lastChange, kLastChangeOffset}},
        P{"OctetsReceived",
          "Specifies the number of octets of data received through this interface.",
          property::Integer<&CInterface::OctetsReceived>, Traffic(&Row::inOctets, kInOctetsOffset),
          &CInterface::OctetsReceived},
        P{"UnicastPacketsReceived",
          "Specifies the number of unicast packets received through this interface.",
          property::Integer<&CInterface::UnicastPacketsReceived>,
          Traffic(&Row::inUcastPkts, kInUcastPktsOffset), &CInterface::UnicastPacketsReceived},
        P{"MaximumTransmissionUnit",
          "Specifies the Maximum Transmission Unit (MTU).",
          property::Integer<&CInterface::MaximumTransmissionUnit>,
          {&Row::mtu, kMtuOffset},
          &CInterface::MaximumTransmissionUnit},
        P{"NonunicastPacketsReceived",
          "Specifies the number of non-unicast packets received through this interface. "
          "Broadcast and multicast packets are included.",
          property::Integer<&CInterface::NonunicastPacketsReceived>,
          Traffic(&Row::inNUcastPkts, kInNUcastPktsOffset), &CInterface::NonunicastPacketsReceived},
        P{"DiscardedIncomingPackets",
          "Specifies the number of incoming packets that were discarded even though they did "
          "not have errors.",
          property::Integer<&CInterface::DiscardedIncomingPackets>,
          Traffic(&Row::inDiscards, kInDiscardsOffset), &CInterface::DiscardedIncomingPackets},
        P{"IncomingErrors",
          "Specifies the number of incoming packets that were discarded because of errors.",
          property::Integer<&CInterface::IncomingErrors>, Traffic(&Row::inErrors, kInErrorsOffset),
          &CInterface::IncomingErrors},
        P{"UnknownProtocolPackets",
          "Specifies the number of incoming packets that were discarded because the protocol "
          "was unknown.",
          property::Integer<&CInterface::UnknownProtocolPackets>,
          Traffic(&Row::inUnknownProtos, kInUnknownProtosOffset),
          &CInterface::UnknownProtocolPackets},
        P{"OctetsSent", "Specifies the number of octets of data sent through this interface.",
          property::Integer<&CInterface::OctetsSent>, Traffic(&Row::outOctets, kOutOctetsOffset),
          &CInterface::OctetsSent},
        P{"UnicastPacketsSent",
          "Specifies the number of unicast packets sent through this interface.",
          property::Integer<&CInterface::UnicastPacketsSent>,
          Traffic(&Row::outUcastPkts, kOutUcastPktsOffset), &CInterface::UnicastPacketsSent},
        P{"NonunicastPacketsSent",
          "Specifies the number of non-unicast packets sent through this interface. Broadcast "
          "and multicast packets are included.",
          property::Integer<&CInterface::NonunicastPacketsSent>,
          Traffic(&Row::outNUcastPkts, kOutNUcastPktsOffset), &CInterface::NonunicastPacketsSent},
        P{"DiscardedOutgoingPackets",
          "Specifies the number of outgoing packets that were discarded even though they did "
          "not have errors.",
          property::Integer<&CInterface::DiscardedOutgoingPackets>,
          Traffic(&Row::outDiscards, kOutDiscardsOffset), &CInterface::DiscardedOutgoingPackets},
        P{"OutgoingErrors",
          "Specifies the number of outgoing packets that were discarded because of errors.",
          property::Integer<&CInterface::OutgoingErrors>,
          Traffic(&Row::outErrors, kOutErrorsOffset), &CInterface::OutgoingErrors},
        P{"OutputQueueLength",
          "Specifies the output queue length.",
          property::Integer<&CInterface::OutputQueueLength>,
          {&Row::outQLen, kOutQLenOffset},
          &CInterface::OutputQueueLength},
        P{"InterfaceDescription",
          "Contains a description of the interface.",
          property::Text<&CInterface::InterfaceDescription>,
          {&Row::descr, kDescrOffset},
          Setter{},
          {&Row::descrLen, kDescrLenOffset}},
    }};
}();

// The property of that name; naming none does not compile where a constant is needed.
constexpr const PropertyDoc& Property(std::string_view name) {
    for (const PropertyDoc& p : kInterfaceProperties)
        if (p.name == name) return p;
    throw std::invalid_argument("no such property");
}

namespace detail {

template <auto Value>
using Constant = std::integral_constant<decltype(Value), Value>;

template <std::size_t I, bool Length, typename F>
constexpr void CallWithRowField(F& f) {
    constexpr const iftable::Field& field =
        Length ? kInterfaceProperties[I].length : kInterfaceProperties[I].field;
    if constexpr (field.member.index() != 0)
        f(Constant<std::get<field.member.index()>(field.member)>{}, field);
}

template <std::size_t I, typename F>
constexpr void CallWithSetter(F& f) {
    if constexpr (kInterfaceProperties[I].set)
        f(Constant<std::get<std::uint32_t iftable::Row::*>(kInterfaceProperties[I].field.member)>{},
          Constant<kInterfaceProperties[I].set.set>{});
}

}  // namespace detail

// Calls f(member, field) for every field of the row, the row's counts of
// valid bytes included: member() is the iftable::Row member, a constant of its
// own type, so that each use compiles to a plain access.
template <typename F>
constexpr void ForEachRowField(F&& f) {
    [&f]<std::size_t... I>(std::index_sequence<I...>) {
        ((detail::CallWithRowField<I, false>(f), detail::CallWithRowField<I, true>(f)), ...);
    }
    (std::make_index_sequence<kInterfaceProperties.size()>{});
}

// Calls f(member, set) for every number that the record takes as the row
// holds it, both constants: (record.*set())(row.*member()).
template <typename F>
constexpr void ForEachRowNumber(F&& f) {
    [&f]<std::size_t... I>(std::index_sequence<I...>) {
        (detail::CallWithSetter<I>(f), ...);
    }
    (std::make_index_sequence<kInterfaceProperties.size()>{});
}

}  // namespace qm
