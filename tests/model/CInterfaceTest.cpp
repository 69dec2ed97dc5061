/*
 * Tests the interface record and the property table over it. A record is filled through its
 * setters and read back through the table's value functions, and, the other way round, written
 * through the table's setters and read back the same way. Each integer gets a value of its own, so
 * a table entry wired to the wrong field shows up as a wrong number. The remaining tests pin a new
 * record's defaults, the exact bits of the date, and the order and wording of the table's entries.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <variant>

#include "CInterface.h"
#include "InterfaceFields.h"

namespace qm {
namespace {

TEST(CInterface, NewRecordHoldsTheDefaults) {
    CInterface r;
    EXPECT_EQ(r.InterfaceName(), u"");
    EXPECT_EQ(r.AdapterAddress(), u"");
    EXPECT_EQ(r.InterfaceDescription(), u"");
    // The date is compared by its bits: -0.0 equals 0.0 as a double and would pass an ordinary
    // comparison.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.LastChange()), 0u);
    // One getter for each integer property, so a new integer property has to be added here and the
    // 18 raised with it.
    const std::uint32_t ints[] = {r.InterfaceIndex(),
                                  r.InterfaceType(),
                                  r.Speed(),
                                  r.AdminStatus(),
                                  r.OperationalStatus(),
                                  r.OctetsReceived(),
                                  r.UnicastPacketsReceived(),
                                  r.MaximumTransmissionUnit(),
                                  r.NonunicastPacketsReceived(),
                                  r.DiscardedIncomingPackets(),
                                  r.IncomingErrors(),
                                  r.UnknownProtocolPackets(),
                                  r.OctetsSent(),
                                  r.UnicastPacketsSent(),
                                  r.NonunicastPacketsSent(),
                                  r.DiscardedOutgoingPackets(),
                                  r.OutgoingErrors(),
                                  r.OutputQueueLength()};
    EXPECT_EQ(std::size(ints), 18u);
    for (std::uint32_t v : ints) EXPECT_EQ(v, 0u);
}

// The property table is what the tool prints and the window's rows read:
// each entry must give its own property's value, texts and the date included.
TEST(CInterface, EachPropertyOfTheTableGivesItsOwnValue) {
    CInterface r;
    r.InterfaceName(u"eth0");
    r.AdapterAddress(u"00-0A-FF");
    r.InterfaceDescription(u"card");
    r.LastChange(45000.25);
    // Starting at 2^31 sets the top bit of each value, so a path through a signed or narrower type
    // could not return it unchanged.
    std::uint32_t v = 0x80000000u;
    // Getter and setter share a name; the array's element type picks the setter overload. The
    // position in this list decides the value a property gets, so reordering it changes the
    // numbers expected below.
    void (CInterface::*setters[])(std::uint32_t) = {&CInterface::InterfaceIndex,
                                                    &CInterface::InterfaceType,
                                                    &CInterface::Speed,
                                                    &CInterface::AdminStatus,
                                                    &CInterface::OperationalStatus,
                                                    &CInterface::OctetsReceived,
                                                    &CInterface::UnicastPacketsReceived,
                                                    &CInterface::MaximumTransmissionUnit,
                                                    &CInterface::NonunicastPacketsReceived,
                                                    &CInterface::DiscardedIncomingPackets,
                                                    &CInterface::IncomingErrors,
                                                    &CInterface::UnknownProtocolPackets,
                                                    &CInterface::OctetsSent,
                                                    &CInterface::UnicastPacketsSent,
                                                    &CInterface::NonunicastPacketsSent,
                                                    &CInterface::DiscardedOutgoingPackets,
                                                    &CInterface::OutgoingErrors,
                                                    &CInterface::OutputQueueLength};
    // The first setter gets 0x80000000, the next 0x80000001, up to 0x80000011 for the eighteenth.
    for (auto set : setters) (r.*set)(v++);
    // Replaces the 0x80000011 from the loop with the largest value a field can hold. It still
    // differs from the other seventeen, which the count of distinct values below relies on.
    r.OutputQueueLength(0xFFFFFFFFu);

    // A text comes back as a view that owns no characters, so r must stay alive and unchanged
    // while a result is in use.
    auto value = [&](std::string_view name) { return Property(name).value(r); };
    EXPECT_EQ(std::get<std::u16string_view>(value("InterfaceName")), u"eth0");
    EXPECT_EQ(std::get<std::u16string_view>(value("AdapterAddress")), u"00-0A-FF");
    EXPECT_EQ(std::get<std::u16string_view>(value("InterfaceDescription")), u"card");
    // std::get throws if the entry yields another type, so these lines check the kind of each
    // value along with the value.
    EXPECT_EQ(std::get<OleDate>(value("LastChange")), 45000.25);
    EXPECT_EQ(std::get<std::uint32_t>(value("InterfaceIndex")), 0x80000000u);
    // UnicastPacketsReceived is seventh in the setter list, hence 0x80000000 + 6. The three
    // receive and size entries here are neighbours in that list, where a swap is easy to make.
    EXPECT_EQ(std::get<std::uint32_t>(value("UnicastPacketsReceived")), 0x80000006u);
    EXPECT_EQ(std::get<std::uint32_t>(value("MaximumTransmissionUnit")), 0x80000007u);
    EXPECT_EQ(std::get<std::uint32_t>(value("NonunicastPacketsReceived")), 0x80000008u);
    EXPECT_EQ(std::get<std::uint32_t>(value("OutgoingErrors")), 0x80000010u);
    EXPECT_EQ(std::get<std::uint32_t>(value("OutputQueueLength")), 0xFFFFFFFFu);

    // Every integer property has a value of its own: no two entries read one field.
    std::set<std::uint32_t> integers;
    for (const PropertyDoc& p : kInterfaceProperties) {
        const PropertyValue pv = p.value(r);
        // Texts and the date are passed over because get_if returns null for them. The set drops
        // repeated values, so two entries reading one field would leave 17 members.
        if (const auto* n = std::get_if<std::uint32_t>(&pv)) integers.insert(*n);
    }
    EXPECT_EQ(integers.size(), 18u);
}

// A setter of the table writes its own property and no other: the reader
// copies the row's numbers by it.
TEST(CInterface, EachSetterOfTheTableWritesItsOwnProperty) {
    std::size_t setters = 0;
    for (const PropertyDoc& p : kInterfaceProperties) {
        // An entry without a setter tests false here; the final count makes sure that not too many
        // are skipped.
        if (!p.set) continue;
        ++setters;
        // A new record for each entry: a value left by the entry before would look like a stray
        // write.
        CInterface r;
        (r.*p.set.set)(0xA5A5A5A5u);
        // Reads back all integer entries after the single write. The entry itself is recognised by
        // its address in the table and must hold the pattern, while the others must still be 0.
        for (const PropertyDoc& other : kInterfaceProperties) {
            const PropertyValue v = other.value(r);
            if (const auto* n = std::get_if<std::uint32_t>(&v)) {
                EXPECT_EQ(*n, &other == &p ? 0xA5A5A5A5u : 0u) << p.name << " wrote " << other.name;
            }
        }
        // The entry must also name a 32-bit member of the table row, since a number is copied from
        // that member to this setter.
        EXPECT_TRUE(std::holds_alternative<std::uint32_t iftable::Row::*>(p.field.member))
            << p.name;
    }
    // Every number but none of the texts and the date.
    EXPECT_EQ(setters, 18u);
}

// Bits are compared because NaN is unequal to itself and -0.0 equals 0.0; comparing doubles would
// fail on the first and miss a lost sign on the second.
TEST(CInterface, LastChangeKeepsItsBits) {
    const double values[] = {0.0, -1.5, 2958465.99999, std::numeric_limits<double>::quiet_NaN(),
                             -0.0};
    for (double v : values) {
        CInterface r;
        r.LastChange(v);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.LastChange()), std::bit_cast<std::uint64_t>(v));
    }
}

// The table's order is its own and differs from the setter list above: MaximumTransmissionUnit is
// at index 10 here, but eighth there. The space that ends each text belongs to it.
TEST(CInterface, DocumentationTextsInDeclaredOrder) {
    EXPECT_EQ(kInterfaceProperties.front().name, "InterfaceName");
    EXPECT_EQ(kInterfaceProperties.front().doc, "String that contains the name of the interface. ");
    EXPECT_EQ(kInterfaceProperties[10].name, "MaximumTransmissionUnit");
    EXPECT_EQ(kInterfaceProperties[5].doc,
              "Specifies the interface is administratively enabled or disabled. ");
    EXPECT_EQ(kInterfaceProperties.back().name, "InterfaceDescription");
}

}  // namespace
}  // namespace qm
