/*
 * Tests the reader that turns an interface table into a collection of records and keeps the byte
 * totals of its latest read. A fake source serves prepared table images or error codes, a
 * recording box catches messages, and a Latin-1 decoder turns description bytes into text. Each
 * call of Interfaces() asks the source again, so a test changes what is served and then reads. The
 * later tests cover records made only when asked for, by comparing them with those of a second
 * reader that has no history.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <tuple>

#include "CIpHelper.h"
#include "FakeIfTableSource.h"
#include "IfTableLayout.h"
#include "TableRows.h"
#include "TextCodec.h"
#include "TimeZone.h"

namespace qm {
namespace {

using fake::Answer;
using fake::BuildImage;
using fake::Row;

// Keeps each message in place of showing it, so that tests can count the messages and check their
// wording.
class RecordingMessageBox final : public IMessageBox {
  public:
    void MsgBox(const std::u16string& prompt, const std::u16string& title) override {
        // Title and prompt are joined by a bar, so one comparison checks both.
        shown.push_back(title + u"|" + prompt);
    }
    std::vector<std::u16string> shown;
};

// The helper is built from source and box, so these must stay declared before it: members are
// initialised in the order of declaration.
struct Reader : ::testing::Test {
    std::shared_ptr<fake::FakeIfTableSource> source = std::make_shared<fake::FakeIfTableSource>();
    std::shared_ptr<RecordingMessageBox> box = std::make_shared<RecordingMessageBox>();
    CIpHelper helper{Seams{source, box, MakeLatin1Decoder()}};
};

// Makes n rows whose numbers follow from their position: row k (from 1) has index k, name "ifk", k
// bytes received and 2k sent. The totals are therefore n(n+1)/2 and n(n+1).
std::vector<Row> Rows(std::size_t n) {
    std::vector<Row> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        rows[i].index = static_cast<std::uint32_t>(i + 1);
        rows[i].name = u"if" + ToU16(std::to_string(i + 1));
        rows[i].inOctets = static_cast<std::uint32_t>(i + 1);
        rows[i].outOctets = 2 * static_cast<std::uint32_t>(i + 1);
    }
    return rows;
}

TEST_F(Reader, TotalsAreZeroBeforeAnyRead) {
    EXPECT_EQ(helper.BytesReceived(), 0u);
    EXPECT_EQ(helper.BytesSent(), 0u);
    // Building the helper must not touch the source; the first read happens on request.
    EXPECT_EQ(source->calls, 0);
}

class RowCounts : public Reader, public ::testing::WithParamInterface<std::size_t> {};

// However many rows the image holds, every one becomes a record, in table order.
TEST_P(RowCounts, EveryRowInOrder) {
    const std::size_t n = GetParam();
    source->Serve(Rows(n));
    auto c = helper.Interfaces();
    ASSERT_EQ(c->Count(), static_cast<std::int32_t>(n));
    std::uint32_t expected = 1;
    for (const auto& r : *c) {
        EXPECT_EQ(r->InterfaceIndex(), expected);
        // The name carries the NULs that pad its field, so they are cut off before comparing.
        EXPECT_EQ(UpToFirstNul(r->InterfaceName()), u"if" + ToU16(std::to_string(expected)));
        ++expected;
    }
    // For 3 rows that is 1+2+3 = 6 received and 12 sent; for 300 rows 45150 and 90300.
    EXPECT_EQ(helper.BytesReceived(), n * (n + 1) / 2);
    EXPECT_EQ(helper.BytesSent(), n * (n + 1));
    EXPECT_TRUE(box->shown.empty());
}
// The 0 case covers an empty table, where both totals are 0 and no message appears. The lambda
// names each case by its row count, such as rows39.
INSTANTIATE_TEST_SUITE_P(Tables, RowCounts, ::testing::Values(0, 1, 3, 39, 40, 300),
                         [](const auto& info) { return "rows" + std::to_string(info.param); });

TEST_F(Reader, OneRowFillsEveryProperty) {
    Row r = test::GigabitEthernet(7, u"eth0", "eth0 Intel Corporation 82540EM");
    test::CountUp(r, 11, 17);
    source->Serve({r});
    auto i = helper.Interfaces()->Item(1);
    EXPECT_EQ(i->InterfaceName().size(), 256u);  // the NULs behind the name belong to it
    // The explicit length 5 keeps the NUL after "eth0" in the expected text; without it the string
    // would end before that NUL.
    EXPECT_EQ(i->InterfaceName().substr(0, 5), std::u16string(u"eth0\0", 5));
    EXPECT_EQ(i->InterfaceIndex(), 7u);
    EXPECT_EQ(i->InterfaceType(), 6u);
    EXPECT_EQ(i->MaximumTransmissionUnit(), 1500u);
    EXPECT_EQ(i->Speed(), 1000000000u);
    EXPECT_EQ(i->AdapterAddress(), u"00-0A-95-9D-68-16");
    EXPECT_EQ(i->AdminStatus(), 1u);
    EXPECT_EQ(i->OperationalStatus(), 5u);
    const std::uint32_t counters[] = {i->OctetsReceived(),
                                      i->UnicastPacketsReceived(),
                                      i->NonunicastPacketsReceived(),
                                      i->DiscardedIncomingPackets(),
                                      i->IncomingErrors(),
                                      i->UnknownProtocolPackets(),
                                      i->OctetsSent(),
                                      i->UnicastPacketsSent(),
                                      i->NonunicastPacketsSent(),
                                      i->DiscardedOutgoingPackets(),
                                      i->OutgoingErrors(),
                                      i->OutputQueueLength()};
    // The twelve counters were filled with consecutive numbers from 11, so the list must read 11
    // to 22 in this order. Two counters swapped in the reader would show as two wrong numbers.
    for (std::uint32_t k = 0; k < std::size(counters); ++k) EXPECT_EQ(counters[k], 11 + k);
    EXPECT_EQ(i->InterfaceDescription(), u"eth0 Intel Corporation 82540EM");
}

// Bytes and length are separate because the length a row states need not match the bytes it holds.
struct AddressCase {
    const char* label;
    std::vector<std::uint8_t> bytes;
    std::uint32_t length;
    std::u16string expected;
};

TEST_F(Reader, AdapterAddressTexts) {
    // The stated length decides how many bytes are written, up to the eight the field holds.
    // Length 0 gives an empty text even with a byte present, and a length of 2^32-1 with one byte
    // set gives AB and seven zero bytes.
    const AddressCase cases[] = {
        {"none", {0x1F}, 0, u""},
        {"one byte", {0x1F}, 1, u"1F"},
        {"0A and FF", {0x0A, 0xFF}, 2, u"0A-FF"},
        {"eight", {0, 1, 2, 3, 4, 5, 6, 0xFF}, 8, u"00-01-02-03-04-05-06-FF"},
        {"nine is cut to eight", {0, 1, 2, 3, 4, 5, 6, 7}, 9, u"00-01-02-03-04-05-06-07"},
        {"huge is cut to eight", {0xAB}, 0xFFFFFFFF, u"AB-00-00-00-00-00-00-00"},
    };
    for (const auto& c : cases) {
        Row r;
        r.physAddr = c.bytes;
        r.physAddrLen = c.length;
        source->Serve({r});
        EXPECT_EQ(helper.Interfaces()->Item(1)->AdapterAddress(), c.expected) << c.label;
    }
}

TEST_F(Reader, DescriptionTakesAtMostWhatTheFieldHolds) {
    Row r;
    r.descr = std::string(256, 'x');
    // A byte above 127 in the last place shows two things at once: that the full 256 bytes are
    // taken, and that the byte is decoded as Latin-1, E9 becoming U+00E9.
    r.descr[255] = '\xE9';
    const struct {
        std::uint32_t length;
        std::size_t size;
    } cases[] = {{0, 0}, {3, 3}, {256, 256}, {300, 256}, {0xFFFFFFFF, 256}};
    // A length up to 256 is taken as it stands; 300 and 2^32-1 are both cut to 256, the size of
    // the field.
    for (const auto& c : cases) {
        r.descrLen = c.length;
        source->Serve({r});
        const auto text = helper.Interfaces()->Item(1)->InterfaceDescription();
        EXPECT_EQ(text.size(), c.size) << c.length;
        if (c.size == 256) {
            EXPECT_EQ(text.back(), u'\u00E9');
        }
    }
}

TEST_F(Reader, EveryGetGivesANewCollectionAndFreshTotals) {
    std::vector<Row> two = Rows(2);
    two[0].inOctets = 100;
    two[1].inOctets = 250;
    Row one;
    one.inOctets = 40;
    // Two different tables, one for each read.
    source->ServeInTurn({Answer{.image = BuildImage(two)}, Answer{.image = BuildImage({one})}});
    auto first = helper.Interfaces();
    EXPECT_EQ(helper.BytesReceived(), 350u);
    auto second = helper.Interfaces();
    EXPECT_NE(first, second);
    // The totals belong to the latest read: 40, and not 350 + 40.
    EXPECT_EQ(helper.BytesReceived(), 40u);
    // The second read must leave the collection from the first as it was, both its count and its
    // numbers.
    EXPECT_EQ(first->Count(), 2);
    EXPECT_EQ(first->Item(2)->OctetsReceived(), 250u);
    EXPECT_EQ(second->Count(), 1);
}

// Gathers all 22 properties so that two records compare with one ==. Later tests pick values by
// position: 1 is the index, 8 the octets received, 15 the octets sent and 21 the description.
// Inserting a property in the middle shifts those numbers.
auto Values(const CInterface& i) {
    return std::make_tuple(i.InterfaceName(), i.InterfaceIndex(), i.InterfaceType(), i.Speed(),
                           i.AdapterAddress(), i.AdminStatus(), i.OperationalStatus(),
                           i.LastChange(), i.OctetsReceived(), i.UnicastPacketsReceived(),
                           i.MaximumTransmissionUnit(), i.NonunicastPacketsReceived(),
                           i.DiscardedIncomingPackets(), i.IncomingErrors(),
                           i.UnknownProtocolPackets(), i.OctetsSent(), i.UnicastPacketsSent(),
                           i.NonunicastPacketsSent(), i.DiscardedOutgoingPackets(),
                           i.OutgoingErrors(), i.OutputQueueLength(), i.InterfaceDescription());
}

// Records nobody holds any more are written over by the next read: they must
// read exactly as new ones, and those still held must not change at all.
TEST_F(Reader, ARecordWrittenOverReadsAsANewOneAndAHeldOneKeepsItsValues) {
    std::vector<Row> first = Rows(3);
    for (Row& r : first) {
        // The first rows get long values in fields that the second rows leave short or unset, so
        // anything left over from an earlier record would show.
        r.physAddr = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22};
        r.descr = "a long description of the first reading's interface";
        r.lastChange = 12345;
        r.speed = 1000;
    }
    std::vector<Row> second = Rows(4);
    second[0].descr = "short";
    second[1].physAddr = {0x01};
    // Same length as the old description and different in the first letter alone, so a check of
    // the length or the ending would wrongly take it as unchanged.
    second[2].descr = first[2].descr;
    second[2].descr[0] = 'A';
    source->Serve(first);
    // The collection is a temporary and goes away at the end of this statement. Record 2 stays
    // held here, while records 1 and 3 lose their last outside owner.
    const std::shared_ptr<CInterface> held = helper.Interfaces()->Item(2);
    const auto heldValues = Values(*held);

    source->Serve(second);
    const auto reading = helper.Interfaces();
    auto reference = std::make_shared<fake::FakeIfTableSource>();
    reference->Serve(second);
    // A reader that has not read before has no old records to write over, so its result is the
    // standard to compare with.
    CIpHelper fresh{Seams{reference, box, MakeLatin1Decoder()}};
    const auto expected = fresh.Interfaces();
    ASSERT_EQ(reading->Count(), 4);
    for (std::int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(Values(*reading->Item(i)), Values(*expected->Item(i))) << "record " << i;
        // Pointers are compared: the held record must not turn up in the new collection, whatever
        // its values.
        EXPECT_NE(reading->Item(i), held);
    }
    EXPECT_EQ(Values(*held), heldValues);

    // Again, with the first reading's values back.
    source->Serve(first);
    // The result is dropped at once, so its records are free for the next read to use again.
    helper.Interfaces();
    source->Serve(second);
    EXPECT_EQ(Values(*helper.Interfaces()->Item(3)), Values(*expected->Item(3)));
    EXPECT_EQ(Values(*held), heldValues);
}

// Sums are taken modulo 2^32: 0xFFFFFFFF + 2 gives 1, and 0x80000000 twice gives 0.
TEST_F(Reader, TotalsWrapAtThirtyTwoBits) {
    std::vector<Row> rows = Rows(2);
    rows[0].inOctets = 0xFFFFFFFF;
    rows[1].inOctets = 2;
    rows[0].outOctets = 0x80000000;
    rows[1].outOctets = 0x80000000;
    source->Serve(rows);
    helper.Interfaces();
    EXPECT_EQ(helper.BytesReceived(), 1u);
    EXPECT_EQ(helper.BytesSent(), 0u);
}

TEST_F(Reader, NotSupportedIsShownOnceAndAskedAgain) {
    // The image holds two good rows, but the size query refuses, so none of them may reach the
    // collection.
    source->Serve(Answer{.image = BuildImage(Rows(2)), .sizeResult = iftable::kErrorNotSupported});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(helper.Interfaces()->Count(), 0);
        EXPECT_TRUE(helper.LastReadFailed());
    }
    ASSERT_EQ(box->shown.size(), 1u);
    EXPECT_EQ(box->shown[0], u"Quillmere|IP Helper is not supported by this system.");
    EXPECT_EQ(source->calls, 3);  // every read still asks the source
    EXPECT_EQ(helper.BytesReceived(), 0u);

    source->Serve(Rows(2));  // the table becomes readable
    // An earlier refusal does not stick: the same reader delivers the rows as soon as the source
    // does.
    EXPECT_EQ(helper.Interfaces()->Count(), 2);
    EXPECT_EQ(box->shown.size(), 1u);
}

struct BrokenAnswer {
    const char* label;
    Answer answer;
    std::int32_t records;
    // Whether the reader owns that it could not read the table whole.
    bool failed;
};

// Whatever the source says about sizes, the reader takes only what lies in the
// buffer, and says when that is not the table.
TEST_F(Reader, OddAnswersYieldOnlyWhatIsThere) {
    auto three = BuildImage(Rows(3));
    // The count in the image says ten while three rows follow; the next image claims 2^32-1 with
    // one row.
    auto claimsTen = BuildImage(Rows(3), 10);
    auto huge = BuildImage(Rows(1), 0xFFFFFFFF);
    // One byte short, so the third row is incomplete and must be left out whole.
    std::vector<std::uint8_t> cut(three.begin(), three.end() - 1);
    std::vector<std::uint8_t> trailing = three;
    trailing.resize(three.size() + 100);
    // An error from either call, or a reported size too small even for the row count, gives no
    // records and a failed read. A count larger than the rows present gives the rows that fit, and
    // still counts as failed. Extra bytes behind the last row and a table of no rows are both good
    // reads.
    const BrokenAnswer cases[] = {
        {"fill answers 122",
         {.image = three, .fillResult = iftable::kErrorInsufficientBuffer},
         0,
         true},
        {"fill answers 50", {.image = three, .fillResult = iftable::kErrorNotSupported}, 0, true},
        {"size query writes 0", {.image = three, .sizeReported = 0}, 0, true},
        {"size query writes 3", {.image = three, .sizeReported = 3}, 0, true},
        {"count above the rows", {.image = claimsTen}, 3, true},
        {"count of 2^32-1", {.image = huge}, 1, true},
        {"last row cut short", {.image = cut}, 2, true},
        {"size query answers 0", {.image = three, .sizeResult = 0}, 3, false},
        {"size query fails for now",
         {.image = three, .sizeResult = iftable::kErrorGenFailure},
         0,
         true},
        {"bytes after the last row", {.image = trailing}, 3, false},
        {"a table of no rows", {.image = BuildImage({})}, 0, false},
    };
    // One reader goes through all cases, so each also shows that the answer before it left nothing
    // behind.
    for (const auto& c : cases) {
        source->Serve(c.answer);
        EXPECT_EQ(helper.Interfaces()->Count(), c.records) << c.label;
        EXPECT_EQ(helper.LastReadFailed(), c.failed) << c.label;
        EXPECT_TRUE(box->shown.empty()) << c.label;
        // The totals are checked where no record came out; a table read in part has rows that may
        // count.
        if (c.failed && c.records == 0) {
            EXPECT_EQ(helper.BytesReceived(), 0u) << c.label;
        }
    }
    // A good read after them all.
    source->Serve(Rows(2));
    EXPECT_EQ(helper.Interfaces()->Count(), 2);
    EXPECT_FALSE(helper.LastReadFailed());
}

// The message is for a system that has no table from the start; a refusal
// after the first read is passing and says nothing.
TEST_F(Reader, NotSupportedLaterThanTheFirstReadSaysNothing) {
    const Answer refused{.image = BuildImage(Rows(2)), .sizeResult = iftable::kErrorNotSupported};
    source->ServeInTurn({Answer{.image = BuildImage(Rows(2))}, refused});
    EXPECT_EQ(helper.Interfaces()->Count(), 2);
    EXPECT_FALSE(helper.LastReadFailed());
    // Reads go on past the two prepared answers, and the refusal is expected each time. Totals
    // fall back to 0 and do not keep those of the good read.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(helper.Interfaces()->Count(), 0);
        EXPECT_TRUE(helper.LastReadFailed());
        EXPECT_EQ(helper.BytesReceived(), 0u);
    }
    EXPECT_TRUE(box->shown.empty());

    // A first read that fails for now does not count as no table either.
    CIpHelper late{Seams{source, box, MakeLatin1Decoder()}};
    source->ServeInTurn({Answer{.sizeResult = iftable::kErrorGenFailure}, refused});
    late.Interfaces();
    late.Interfaces();
    EXPECT_TRUE(late.LastReadFailed());
    EXPECT_TRUE(box->shown.empty());
}

TEST_F(Reader, LastChangeIsTheRealMomentInLocalTime) {
    qm::test::TimeZoneGuard zone("UTC");
    Row r;
    r.lastChange = 8640000;              // one day of up-time, in hundredths
    // The boot time is in seconds since 1970, the row's time in hundredths of a second since boot.
    // 8640000 hundredths are 86400 seconds, one day, so the moment is 20001 days after 1970. The
    // date counts days from 30 December 1899, and 1970 begins at day 25569.
    source->bootTime = 86400.0 * 20000;  // 1970 + 20000 days
    source->Serve({r});
    EXPECT_DOUBLE_EQ(helper.Interfaces()->Item(1)->LastChange(), 25569.0 + 20001.0);

    // EST5 lies five hours behind UTC, so the same moment reads 5/24 of a day less. The row is
    // served unchanged; the new read applies the new zone.
    zone.Set("EST5");
    EXPECT_DOUBLE_EQ(helper.Interfaces()->Item(1)->LastChange(), 25569.0 + 20001.0 - 5.0 / 24);

    // The largest up-time is about 497.1 days. Read as a signed number it would be -1 and land
    // just before the boot. The tolerance of 1e-6 days is about a tenth of a second.
    r.lastChange = 0xFFFFFFFF;
    source->Serve({r});
    const double last = helper.Interfaces()->Item(1)->LastChange();
    EXPECT_NEAR(last, 25569.0 + 20000.0 + 4294967295.0 / 8640000 - 5.0 / 24, 1e-6);
}

// A reading makes a record only of a row that is asked for. Whatever is asked
// first, and however late, each record reads as one made at the read, the
// values read without a record are the record's, and a later read changes
// nothing of a collection still held.
TEST_F(Reader, RecordsMadeWhenAskedForReadAsThoseMadeAtTheRead) {
    // Builds a row whose fields all follow from its index and traffic, so that a value taken from
    // a neighbouring row is noticed.
    auto nic = [](std::uint32_t index, const char* descr, std::uint32_t traffic) {
        Row r;
        r.index = index;
        r.name = u"if" + ToU16(std::to_string(index));
        r.descr = descr;
        r.physAddr = {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(index)};
        r.lastChange = 100 * index;
        r.inOctets = traffic, r.outOctets = 2 * traffic, r.inUcastPkts = traffic / 10;
        return r;
    };
    const Row a = nic(1, "lo", 10), b = nic(2, "eth0", 20), c = nic(3, "wlan0", 30);
    const Row d = nic(4, "usb0", 40);
    // Keeps index 3 but changes description, name and counters, so the same interface has to be
    // read with new values.
    Row renamed = nic(3, "wlan0 renamed", 31);
    renamed.name = u"wl";
    // Each step changes the table against the one before: rows are added, removed, moved, renamed
    // or cut off. All steps run through one reader, so whatever it keeps between reads is put to
    // the test. The chosen number is an interface index and not a position, and in the empty table
    // it matches nothing.
    const struct {
        const char* label;
        std::vector<std::uint8_t> image;
        std::uint32_t chosen;  // the index of the interface the window shows
    } steps[] = {
        {"three", BuildImage({a, b, c}), 1},
        {"one added in front", BuildImage({d, a, b, c}), 1},
        {"one removed", BuildImage({d, a, c}), 1},
        {"the chosen one moved to the end", BuildImage({d, c, a}), 1},
        {"another chosen", BuildImage({d, c, a}), 3},
        {"renamed, counters moved", BuildImage({d, renamed, a}), 3},
        {"last row cut short",
         [&] {
             auto cut = BuildImage({d, renamed, a});
             cut.resize(cut.size() - 1);
             return cut;
         }(),
         4},
        {"none", BuildImage({}), 1},
        {"three again", BuildImage({a, b, c}), 2},
    };
    using ValueSet = std::vector<decltype(Values(CInterface{}))>;
    // Reads the image with a separate new reader and returns all values and both totals as the
    // expected result.
    auto eager = [&](const std::vector<std::uint8_t>& image) {
        auto reference = std::make_shared<fake::FakeIfTableSource>();
        reference->Serve(Answer{.image = image});
        // LastChange is worked out from the boot time, so both sources must agree on it.
        reference->bootTime = source->bootTime;
        CIpHelper fresh{Seams{reference, box, MakeLatin1Decoder()}};
        ValueSet values;
        for (const auto& r : *fresh.Interfaces()) values.push_back(Values(*r));
        return std::make_tuple(values, fresh.BytesReceived(), fresh.BytesSent());
    };

    std::shared_ptr<CInterfaces> untouched;
    ValueSet untouchedValues;
    for (const auto& step : steps) {
        source->Serve(Answer{.image = step.image});
        const auto reading = helper.Interfaces();
        const auto [expected, received, sent] = eager(step.image);
        ASSERT_EQ(reading->Count(), static_cast<std::int32_t>(expected.size())) << step.label;
        EXPECT_EQ(helper.BytesReceived(), received) << step.label;
        EXPECT_EQ(helper.BytesSent(), sent) << step.label;
        // The window's way: the list's values of every position, then the chosen record.
        for (std::int32_t p = 1; p <= reading->Count(); ++p) {
            // Positions count from 1, the vector from 0.
            const auto& want = expected[static_cast<std::size_t>(p - 1)];
            EXPECT_EQ(reading->InterfaceIndexAt(p), std::get<1>(want)) << step.label << p;
            EXPECT_EQ(reading->InterfaceDescriptionAt(p), std::get<21>(want)) << step.label << p;
            EXPECT_EQ(reading->OctetsReceivedAt(p), std::get<8>(want)) << step.label << p;
            EXPECT_EQ(reading->OctetsSentAt(p), std::get<15>(want)) << step.label << p;
            // Asks for one record while the others are still unmade, so later steps meet a
            // collection that is partly made.
            if (reading->InterfaceIndexAt(p) == step.chosen) {
                EXPECT_EQ(Values(*reading->Item(p)), want) << step.label;
            }
        }
        // The step before's collection, never asked for a record until now.
        if (untouched) {
            ValueSet late;
            for (const auto& r : untouched->NewEnum()) late.push_back(Values(*r));
            EXPECT_EQ(late, untouchedValues) << step.label;
        }
        // Every record, in turn and by position, as the eager read made them.
        ValueSet all;
        for (const auto& r : *reading) all.push_back(Values(*r));
        EXPECT_EQ(all, expected) << step.label;
        // Compares pointers: Item and NewEnum must hand out one and the same record, and not two
        // with equal values.
        for (std::int32_t p = 1; p <= reading->Count(); ++p)
            EXPECT_EQ(reading->Item(p), reading->NewEnum()[static_cast<std::size_t>(p - 1)]);

        // Reads the same image again and leaves that collection alone until the next step, as the
        // one above has all its records made by now.
        source->Serve(Answer{.image = step.image});
        untouched = helper.Interfaces();
        untouchedValues = expected;
    }
    // The collection of the last step has no following step to look at it, so it is asked here;
    // its second row is b, with index 2.
    EXPECT_EQ(std::get<1>(Values(*untouched->Item(2))), 2u);
}

// Remove and Add on a reading whose records are not made yet work on the
// same records as on one made whole.
TEST_F(Reader, RemoveAndAddOnAReadingKeepItsRecordsInPlace) {
    source->Serve(Rows(3));
    const auto reading = helper.Interfaces();
    // Indexes 1, 2, 3 become 1, 3, so position 2 must answer 3 both through the record and through
    // the getter that needs no record.
    reading->Remove(2);
    ASSERT_EQ(reading->Count(), 2);
    EXPECT_EQ(reading->Item(2)->InterfaceIndex(), 3u);
    EXPECT_EQ(reading->InterfaceIndexAt(2), 3u);
    auto added = std::make_shared<CInterface>();
    added->InterfaceIndex(9);
    added->OctetsSent(5);
    // Taken before Add, which empties the pointer passed to it.
    const CInterface* raw = added.get();
    reading->Add(added);
    ASSERT_EQ(reading->Count(), 3);
    EXPECT_EQ(reading->Item(3).get(), raw);
    EXPECT_EQ(reading->OctetsSentAt(3), 5u);
    EXPECT_EQ(reading->Item(1)->InterfaceIndex(), 1u);
    // A record changed through Item answers for its place.
    reading->Item(1)->InterfaceDescription(u"set");
    EXPECT_EQ(reading->InterfaceDescriptionAt(1), u"set");
    // Three records are present, so 4 and 0 are the nearest positions outside the range.
    EXPECT_THROW(reading->InterfaceIndexAt(4), std::out_of_range);
    EXPECT_THROW(reading->OctetsReceivedAt(0), std::out_of_range);
}

// The list number says when two readings have the same indexes and
// descriptions in the same order, so that the window need not compare them.
TEST_F(Reader, ReadingsOfTheSameListShareItsNumberAndNoOtherDoes) {
    std::vector<Row> rows = Rows(3);
    rows[1].descr = "eth0";
    // Serves a table, reads it and returns the number of the list; the collection is dropped at
    // once.
    auto numberOf = [&](const std::vector<Row>& table) {
        source->Serve(table);
        return helper.Interfaces()->List();
    };
    const std::uint64_t first = numberOf(rows);
    // 0 is kept for "no number", so a real list must not get it.
    EXPECT_NE(first, 0u);
    std::vector<Row> moved = rows;
    moved[0].inOctets += 1000;  // counters are no part of the list
    EXPECT_EQ(numberOf(moved), first);
    std::set<std::uint64_t> seen{first};
    std::vector<Row> renamed = rows, reindexed = rows, shorter = rows;
    renamed[1].descr = "eth1";
    reindexed[2].index = 9;
    shorter.pop_back();
    // The base table returns after each change and must get a new number each time, although the
    // same list was seen before. With the first number, all seven must differ. The number thus
    // answers whether the list is that of the reading before, and does not identify its content
    // for good.
    for (const auto* table : {&renamed, &rows, &reindexed, &rows, &shorter, &rows}) {
        const std::uint64_t number = numberOf(*table);
        EXPECT_TRUE(seen.insert(number).second) << "a list changed and kept a number";
    }
    // Once a record is made, added or taken out, the number vouches for nothing.
    source->Serve(rows);
    auto reading = helper.Interfaces();
    const std::uint64_t now = reading->List();
    EXPECT_EQ(numberOf(rows), now);
    reading = helper.Interfaces();
    // Item hands out a record the caller may change, so the reading can no longer promise what its
    // list says and its number drops to 0.
    reading->Item(1);
    EXPECT_EQ(reading->List(), 0u);
    // A failed read has none; a good one after it, of the same list, the same.
    source->Serve(Answer{.image = BuildImage(rows), .fillResult = iftable::kErrorGenFailure});
    EXPECT_EQ(helper.Interfaces()->List(), 0u);
    source->Serve(rows);
    // The failed read between did not clear what the reader remembers: the list equals that of the
    // last good read and keeps its number.
    EXPECT_EQ(helper.Interfaces()->List(), now);
}

TEST(ReaderDefaults, EmptySeamsHaveNoTable) {
    // With all seams empty the reader falls back on its own defaults. Here these have no table to
    // give and write the message to standard error, as title, colon and prompt on one line.
    CIpHelper helper(Seams{});
    testing::internal::CaptureStderr();
    EXPECT_EQ(helper.Interfaces()->Count(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Quillmere: IP Helper is not supported by this system.\n");
}

TEST(ReaderDefaults, AGivenSourceIsReadWithTheDefaultsForTheRest) {
    auto source = std::make_shared<fake::FakeIfTableSource>();
    source->Serve(Rows(4));
    // Null for the message box and the decoder selects their defaults, which must be enough to
    // read a table.
    CIpHelper helper(Seams{source, nullptr, nullptr});
    EXPECT_EQ(helper.Interfaces()->Count(), 4);
    EXPECT_EQ(helper.Interfaces()->Count(), 4);
    // Two calls mean two reads; the second must not be answered from the first.
    EXPECT_EQ(source->reads, 2);
}

}  // namespace
}  // namespace qm
