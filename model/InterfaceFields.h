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

#include "CInterface.h"
#include "IfTableLayout.h"
#include "OleDate.h"

// The record's fields: the table's row as it holds them, where each lies in
// the row's bytes, and the one table that ties each to the record's property
// it fills.
namespace qm::iftable {

// One row of the image, field by field as its bytes hold it.
struct Row {
    std::u16string name;  // up to 256 units written, the rest NUL; read back as all 256
    std::uint32_t index = 0;
    std::uint32_t type = 0;
    std::uint32_t mtu = 0;
    std::uint32_t speed = 0;
    std::uint32_t physAddrLen = 0;  // as the row says; the reader trusts at most 8
    std::array<std::uint8_t, kPhysAddrSize> physAddr{};
    std::uint32_t adminStatus = 0;
    std::uint32_t operStatus = 0;
    std::uint32_t lastChange = 0;  // up-time in hundredths of a second
    std::uint32_t inOctets = 0, inUcastPkts = 0, inNUcastPkts = 0, inDiscards = 0, inErrors = 0,
                  inUnknownProtos = 0;
    std::uint32_t outOctets = 0, outUcastPkts = 0, outNUcastPkts = 0, outDiscards = 0,
                  outErrors = 0, outQLen = 0;
    std::uint32_t descrLen = 0;  // as the row says; the reader trusts at most 256
    std::array<std::uint8_t, kDescrSize> descr{};
};

// Where one field of the row lies: the member of Row that holds it and its
// bytes in a row of the image, as wide as the member's type.
struct Field {
    using Member = std::variant<std::monostate, std::u16string Row::*, std::uint32_t Row::*,
                                std::array<std::uint8_t, kPhysAddrSize> Row::*,
                                std::array<std::uint8_t, kDescrSize> Row::*>;
    Member member;
    std::size_t offset = 0;
    std::size_t width = 0;
    // A traffic counter: it changes from read to read, and is written alone.
    bool traffic = false;

    constexpr Field() = default;
    // UTF-16LE, kNameUnits units.
    constexpr Field(std::u16string Row::*m, std::size_t at)
        : member(m), offset(at), width(kNameUnits * 2) {}
    // Little-endian.
    constexpr Field(std::uint32_t Row::*m, std::size_t at, bool isTraffic = false)
        : member(m), offset(at), width(4), traffic(isTraffic) {}
    // Bytes as they are.
    template <std::size_t N>
    constexpr Field(std::array<std::uint8_t, N> Row::*m, std::size_t at)
        : member(m), offset(at), width(N) {}
};

inline constexpr Field Traffic(std::uint32_t Row::*m, std::size_t at) {
    return Field(m, at, true);
}

}  // namespace qm::iftable

namespace qm {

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
