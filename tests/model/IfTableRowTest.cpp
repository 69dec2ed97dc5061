/*
 * Checks how an interface row becomes its 860 bytes and is read back, and how rows are packed
 * behind a 4-byte count into an image. Distinct() supplies a row whose numbers all differ; its
 * bytes are compared at offsets written out here, so that a mistake shared by writer and reader
 * still shows. Reading back then closes the loop, WriteCounters is held byte by byte against two
 * full writes, and the field table is checked on its own for gaps, overlaps and repeated members.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "IfTableRow.h"
#include "InterfaceFields.h"

namespace qm::iftable {
namespace {

// Every field a value of its own, so that two swapped fields show.
Row Distinct() {
    Row r;
    r.name = u"eth\u00E90";
    // Raised before each store: index gets 0x01020301 and descrLen, the 21st, 0x01020315. The
    // upper bytes differ, so a wrong byte order gives another value.
    std::uint32_t v = 0x01020300;
    for (std::uint32_t* f :
         {&r.index,        &r.type,          &r.mtu,         &r.speed,           &r.physAddrLen,
          &r.adminStatus,  &r.operStatus,    &r.lastChange,  &r.inOctets,        &r.inUcastPkts,
          &r.inNUcastPkts, &r.inDiscards,    &r.inErrors,    &r.inUnknownProtos, &r.outOctets,
          &r.outUcastPkts, &r.outNUcastPkts, &r.outDiscards, &r.outErrors,       &r.outQLen,
          &r.descrLen})
        *f = ++v;
    // Eight address bytes, 0xA0 to 0xA7, the two ends looked for at bytes 532 and 539.
    for (std::size_t i = 0; i < r.physAddr.size(); ++i) r.physAddr[i] = 0xA0 + i;
    for (std::size_t i = 0; i < r.descr.size(); ++i) r.descr[i] = static_cast<std::uint8_t>(i);
    return r;
}

TEST(IfTableRow, EachFieldLandsAtItsPublishedOffsetLittleEndian) {
    std::array<std::uint8_t, kRowSize> bytes;
    // Filled with a non-zero byte first, so that the zeros after the name prove WriteRow put them
    // there.
    bytes.fill(0xEE);
    WriteRow(Distinct(), bytes.data());
    // The name: UTF-16LE, then NULs to the end of its 512 bytes.
    EXPECT_EQ(bytes[0], 'e');
    EXPECT_EQ(bytes[1], 0);
    // The accented letter is the fourth unit, so its low byte lies at 3 * 2 = 6. Five units end at
    // byte 10.
    EXPECT_EQ(bytes[6], 0xE9);
    EXPECT_EQ(bytes[8], '0');
    for (std::size_t i = 10; i < 512; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // The step from 528 to 540 is the 4 bytes of physAddrLen and the 8 of the address, which is
    // checked further down.
    const std::size_t offsets[] = {512, 516, 520, 524, 528, 540, 544, 548, 552, 556, 560,
                                   564, 568, 572, 576, 580, 584, 588, 592, 596, 600};
    std::uint32_t v = 0x01020300;
    for (std::size_t off : offsets) {
        ++v;
        // The lowest byte is looked at directly, because a ReadU32 with the same wrong order as
        // the writer would agree with it.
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
    // The name comes back at the field's full width: here 5 units and 251 NULs.
    EXPECT_EQ(back.name, r.name + std::u16string(kNameUnits - r.name.size(), u'\0'));
    EXPECT_EQ(back.index, r.index);
    EXPECT_EQ(back.lastChange, r.lastChange);
    EXPECT_EQ(back.outQLen, r.outQLen);
    EXPECT_EQ(back.descrLen, r.descrLen);
    EXPECT_EQ(back.physAddr, r.physAddr);
    EXPECT_EQ(back.descr, r.descr);
    // Covers the fields not compared above: one lost in reading would change the bytes of the
    // second write.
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
    // 300 units take 600 bytes, 88 more than the name has. Without the cut they would run into the
    // index.
    EXPECT_EQ(ReadU32(bytes.data() + kIndexOffset), 0u);
}

// The field table places every field: in offset order each starts where the
// one before ended, from the row's first byte to its last, no member twice.
TEST(IfTableRow, TheFieldTableTilesTheRowFieldAfterField) {
    std::vector<Field> fields;
    for (const auto& p : qm::kInterfaceProperties) {
        fields.push_back(p.field);
        // A width of 0 means the property has no length field. Where there is one it takes its own
        // place in the row, and leaving it out would show as a gap.
        if (p.length.width != 0) fields.push_back(p.length);
    }
    std::sort(fields.begin(), fields.end(),
              [](const Field& a, const Field& b) { return a.offset < b.offset; });
    std::size_t end = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        EXPECT_EQ(f.offset, end) << "a gap or an overlap before " << f.offset;
        EXPECT_GT(f.width, 0u) << f.offset;
        // The offsets cannot show this: two entries may tile correctly and still name the same
        // member.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(fields[j].member == f.member) << f.offset << " and " << fields[j].offset;
        end = f.offset + f.width;
    }
    EXPECT_EQ(end, kRowSize);
    // The name, 21 numbers, the address and the description.
    EXPECT_EQ(fields.size(), 24u);
    EXPECT_EQ(fields.front().width, kNameUnits * 2);
    EXPECT_EQ(fields.back().offset, 604u);
    EXPECT_EQ(fields.back().width, 256u);
}

// The counters alone, octets to outgoing errors (bytes 552 to 595), take the
// new row's values; the rest of the row stands.
TEST(IfTableRow, WritingTheCountersLeavesTheRestOfTheRow) {
    const Row before = Distinct();
    Row after = before;
    after.name = u"other";
    // Adding 0x10000 changes the third byte alone, as 0x01020309 to 0x01030309 for inOctets, so
    // each number differs between the two rows in one known byte.
    for (std::uint32_t* f : {&after.index,         &after.type,
                             &after.mtu,           &after.speed,
                             &after.physAddrLen,   &after.adminStatus,
                             &after.operStatus,    &after.lastChange,
                             &after.inOctets,      &after.inUcastPkts,
                             &after.inNUcastPkts,  &after.inDiscards,
                             &after.inErrors,      &after.inUnknownProtos,
                             &after.outOctets,     &after.outUcastPkts,
                             &after.outNUcastPkts, &after.outDiscards,
                             &after.outErrors,     &after.outQLen,
                             &after.descrLen})
        *f += 0x10000;
    after.physAddr.fill(1);
    after.descr.fill(1);
    std::array<std::uint8_t, kRowSize> bytes{}, old{}, all{};
    WriteRow(before, bytes.data());
    old = bytes;
    WriteRow(after, all.data());
    WriteCounters(after, bytes.data());
    for (std::size_t i = 0; i < kRowSize; ++i) {
        // Eleven counters of 4 bytes; outQLen, at 596, is already outside.
        const bool counter = i >= 552 && i < 596;
        ASSERT_EQ(bytes[i], counter ? all[i] : old[i]) << i;
    }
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
    // Too short even for the count; the size less 4 must not wrap round to a huge one.
    EXPECT_EQ(RowsIn(image.data(), 3), 0u);
    // The second argument replaces the count written. The smaller of the count and the rows that
    // fit wins: 10 claimed gives 3, 1 claimed gives 1.
    const auto claimsTen = WriteImage(rows, 10);
    EXPECT_EQ(ReadU32(claimsTen.data()), 10u);
    EXPECT_EQ(RowsIn(claimsTen.data(), claimsTen.size()), 3u);
    const auto claimsOne = WriteImage(rows, 1);
    EXPECT_EQ(RowsIn(claimsOne.data(), claimsOne.size()), 1u);
}

}  // namespace
}  // namespace qm::iftable
