#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "CInterface.h"

namespace qm {
namespace {

TEST(CInterface, NewRecordHoldsTheDefaults) {
    CInterface r;
    EXPECT_EQ(r.InterfaceName(), u"");
    EXPECT_EQ(r.AdapterAddress(), u"");
    EXPECT_EQ(r.InterfaceDescription(), u"");
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.LastChange()), 0u);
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

TEST(CInterface, IntegersAreStoredExactlyAndAlone) {
    for (std::uint32_t value : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        CInterface r;
        r.MaximumTransmissionUnit(value);
        EXPECT_EQ(r.MaximumTransmissionUnit(), value);
        // Its neighbours in the declared order stay as they were.
        EXPECT_EQ(r.UnicastPacketsReceived(), 0u);
        EXPECT_EQ(r.NonunicastPacketsReceived(), 0u);
        EXPECT_EQ(r.InterfaceType(), 0u);
    }
}

TEST(CInterface, TextsAreOwnedCopies) {
    CInterface r;
    std::u16string name = u"eth0";
    r.InterfaceName(name);
    name[0] = u'X';
    EXPECT_EQ(r.InterfaceName(), u"eth0");
    r.InterfaceName(u"wlan0");
    EXPECT_EQ(r.InterfaceName(), u"wlan0");
    r.InterfaceName(u"");
    EXPECT_EQ(r.InterfaceName(), u"");
}

TEST(CInterface, AddressGrowsPieceByPiece) {
    CInterface r;
    for (const char16_t* piece : {u"00-", u"0A-", u"FF"})
        r.AdapterAddress(r.AdapterAddress() + piece);
    EXPECT_EQ(r.AdapterAddress(), u"00-0A-FF");
}

TEST(CInterface, LastChangeKeepsItsBits) {
    const double values[] = {0.0, -1.5, 2958465.99999, std::numeric_limits<double>::quiet_NaN(),
                             -0.0};
    for (double v : values) {
        CInterface r;
        r.LastChange(v);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.LastChange()), std::bit_cast<std::uint64_t>(v));
    }
}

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
