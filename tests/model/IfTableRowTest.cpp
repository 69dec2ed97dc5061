#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "IfTableRow.h"

namespace qm::iftable {
namespace {

// Every field a value of its own, so that two swapped fields show.
Row Distinct() {
    Row r;
    r.name = u"eth\u00E90";
    std::uint32_t v = 0x01020300;
    for (std::uint32_t* f :
         {&r.index,        &r.type,          &r.mtu,         &r.speed,           &r.physAddrLen,
          &r.adminStatus,  &r.operStatus,    &r.lastChange,  &r.inOctets,        &r.inUcastPkts,
          &r.inNUcastPkts, &r.inDiscards,    &r.inErrors,    &r.inUnknownProtos, &r.outOctets,
          &r.outUcastPkts, &r.outNUcastPkts, &r.outDiscards, &r.outErrors,       &r.outQLen,
          &r.descrLen})
        *f = ++v;
    for (std::size_t i = 0; i < r.physAddr.size(); ++i) r.physAddr[i] = 0xA0 + i;
    for (std::size_t i = 0; i < r.descr.size(); ++i) r.descr[i] = static_cast<std::uint8_t>(i);
    return r;
}

TEST(IfTableRow, EachFieldLandsAtItsPublishedOffsetLittleEndian) {
    std::array<std::uint8_t, kRowSize> bytes;
    bytes.fill(0xEE);
    WriteRow(Distinct(), bytes.data());
    // The name: UTF-16LE, then NULs to the end of its 512 bytes.
    EXPECT_EQ(bytes[0], 'e');
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[6], 0xE9);
    EXPECT_EQ(bytes[8], '0');
    for (std::size_t i = 10; i < 512; ++i) ASSERT_EQ(bytes[i], 0) << i;
    const std::size_t offsets[] = {512, 516, 520, 524, 528, 540, 544, 548, 552, 556, 560,
                                   564, 568, 572, 576, 580, 584, 588, 592, 596, 600};
    std::uint32_t v = 0x01020300;
    for (std::size_t off : offsets) {
        ++v;
        EXPECT_EQ(bytes[off], v & 0xFF) << off;
        EXPECT_EQ(ReadU32(bytes.data() + off), v) << off;
    }
    EXPECT_EQ(bytes[532], 0xA0);
    EXPECT_EQ(bytes[539], 0xA7);
    EXPECT_EQ(bytes[604], 0);
    EXPECT_EQ(bytes[859], 255);
}

TEST(IfTableRow, ReadGivesBackWhatWasWritten) {
    const Row r = Distinct();
    std::array<std::uint8_t, kRowSize> bytes{};
    WriteRow(r, bytes.data());
    const Row back = ReadRow(bytes.data());
    EXPECT_EQ(back.name, r.name + std::u16string(kNameUnits - r.name.size(), u'\0'));
    EXPECT_EQ(back.index, r.index);
    EXPECT_EQ(back.lastChange, r.lastChange);
    EXPECT_EQ(back.outQLen, r.outQLen);
    EXPECT_EQ(back.descrLen, r.descrLen);
    EXPECT_EQ(back.physAddr, r.physAddr);
    EXPECT_EQ(back.descr, r.descr);
    std::array<std::uint8_t, kRowSize> again{};
    WriteRow(back, again.data());
    EXPECT_EQ(again, bytes);
}

TEST(IfTableRow, ANameLongerThanTheFieldIsCutAt256Units) {
    Row r;
    r.name = std::u16string(300, u'n');
    std::array<std::uint8_t, kRowSize> bytes{};
    WriteRow(r, bytes.data());
    EXPECT_EQ(ReadRow(bytes.data()).name, std::u16string(256, u'n'));
    EXPECT_EQ(ReadU32(bytes.data() + kIndexOffset), 0u);
}

TEST(IfTableImage, CountsAndRowsThatFit) {
    std::vector<Row> rows(3);
    for (std::uint32_t i = 0; i < 3; ++i) rows[i].index = i + 1;
    const auto image = WriteImage(rows);
    ASSERT_EQ(image.size(), 4 + 3 * 860u);
    EXPECT_EQ(ReadU32(image.data()), 3u);
    EXPECT_EQ(ReadRow(RowAt(image.data(), 2)).index, 3u);
    EXPECT_EQ(RowsIn(image.data(), image.size()), 3u);
    // A short image holds only its whole rows; a count above them is not believed.
    EXPECT_EQ(RowsIn(image.data(), image.size() - 1), 2u);
    EXPECT_EQ(RowsIn(image.data(), 3), 0u);
    const auto claimsTen = WriteImage(rows, 10);
    EXPECT_EQ(ReadU32(claimsTen.data()), 10u);
    EXPECT_EQ(RowsIn(claimsTen.data(), claimsTen.size()), 3u);
    const auto claimsOne = WriteImage(rows, 1);
    EXPECT_EQ(RowsIn(claimsOne.data(), claimsOne.size()), 1u);
}

}  // namespace
}  // namespace qm::iftable
