/*
 * Checks the table kInterfaceRows against the property list, and the two functions that take a row
 * by number, RowDiffers and RowText. The first test looks at the table's own entries; the second
 * passes each row number through both functions with one blank and one filled CInterface. Row
 * numbers start at 1, and a number just outside the range has to throw.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "InterfaceRows.h"

namespace qm {
namespace {

TEST(InterfaceRows, ShowEveryPropertyButTheDescriptionOnce) {
    std::set<std::string_view> shown;
    std::set<std::u16string_view> labels;
    for (const InterfaceRow& row : kInterfaceRows) {
        shown.insert(row.property->name);
        labels.insert(row.label);
    }
    // Sets drop duplicates, so equal sizes mean that no property and no label appears twice.
    EXPECT_EQ(shown.size(), kInterfaceProperties.size() - 1);
    EXPECT_EQ(shown.size(), kInterfaceRows.size());
    EXPECT_EQ(labels.size(), kInterfaceRows.size());
    EXPECT_EQ(shown.count("InterfaceDescription"), 0u);
    EXPECT_EQ(kInterfaceRows.front().label, u"Name of the interface");
    EXPECT_EQ(kInterfaceRows.back().label, u"Output queue length");
}

// Each row compares and writes a value of its property's kind: a mismatch
// would throw in the refresh.
TEST(InterfaceRows, EachRowComparesAndWritesItsPropertysKind) {
    // The blank object stands for what is shown. Each value set below has to differ from its
    // default, or RowDiffers would be false for that row; a row added to the table needs its value
    // set here too.
    const CInterface shown;
    CInterface current;
    current.InterfaceName(u"eth0");
    current.AdapterAddress(u"00-0A");
    current.LastChange(1.5);
    current.InterfaceIndex(1);
    current.InterfaceType(6);
    current.MaximumTransmissionUnit(1500);
    current.Speed(10);
    current.AdminStatus(1);
    current.OperationalStatus(5);
    current.OctetsReceived(1);
    current.UnicastPacketsReceived(1);
    current.NonunicastPacketsReceived(1);
    current.DiscardedIncomingPackets(1);
    current.IncomingErrors(1);
    current.UnknownProtocolPackets(1);
    current.OctetsSent(1);
    current.UnicastPacketsSent(1);
    current.NonunicastPacketsSent(1);
    current.DiscardedOutgoingPackets(1);
    current.OutgoingErrors(1);
    current.OutputQueueLength(1);
    const auto dates = MakePlainDateTimeText();
    for (int row = 1; row <= kRowCount; ++row) {
        EXPECT_FALSE(RowDiffers(row, shown, shown)) << row;
        EXPECT_TRUE(RowDiffers(row, current, shown)) << row;
        EXPECT_FALSE(RowText(row, current, *dates).empty()) << row;
    }
    EXPECT_THROW(RowDiffers(0, current, shown), std::out_of_range);
    EXPECT_THROW(RowText(kRowCount + 1, current, *dates), std::out_of_range);
}

}  // namespace
}  // namespace qm
