/*
 * Checks what a refresh writes: the text of each of the 21 rows, the two captions, the picture and
 * the tray icon. Parameterised cases edit one field of a row, start the window and compare the
 * cell; others change the row after the start and tick again. The fake toolkit counts writes for
 * each cell, so the tests can demand that only cells whose text changed are written. The totals
 * over all interfaces are compared with those of the refresh before, and their growth chooses the
 * picture and the icon.
 */
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "InterfaceRows.h"
#include "NamedCases.h"
#include "TextCodec.h"
#include "TimeZone.h"
#include "WindowFixture.h"

namespace qm::test {
namespace {

using test_support::PrintTo;

using fake::FakeToolkit;
using fake::Row;

// The edit is a plain function pointer, which a lambda without captures converts to. The row is
// counted from 1, as CellText expects.
struct RowCase {
    const char* name;
    void (*edit)(Row&);
    int row;
    const char* text;
};

// The parameter interface is added to the window fixture, so each case gets a new window as well
// as its own parameter.
class RowTextTest : public WindowTest, public ::testing::WithParamInterface<RowCase> {
  protected:
    void SetUp() override {
        // The base builds the fixture first. Time zone and locale belong to the whole process and
        // must be set before Start, because Start already writes the date row.
        WindowTest::SetUp();
        // The record's date-time is local time; the C locale formats it.
        qm::test::SetTimeZone("UTC");
        std::setlocale(LC_TIME, "C");
    }
};

TEST_P(RowTextTest, FirstRefreshWritesTheText) {
    Row r = Nic(1, "card");
    GetParam().edit(r);
    Start({r});
    EXPECT_EQ(ToUtf8(CellText(GetParam().row)), GetParam().text);
}

// Rows 5, 10 and 16 leave a zero blank, while the other counters show "0". Speed is laid out in
// nine places, so a billion reads "1000 000 000"; the octets have twelve and get a group more. A
// code without a word shows its number. The last change counts hundredths of a second from boot:
// 366000 is 3660 seconds, which moves 22:13:20 to 23:14:20.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowTextTest,
    ::testing::Values(
        RowCase{"Name", [](Row& r) { r.name = u"eth0"; }, 1, "eth0"},
        RowCase{"NameKeepsBlanks", [](Row& r) { r.name = u" eth 0 "; }, 1, " eth 0 "},
        RowCase{"IndexLargest", [](Row& r) { r.index = 4294967295u; }, 2, "4294967295"},
        RowCase{"TypeEthernet", [](Row& r) { r.type = 6; }, 3, "Ethernet"},
        RowCase{"TypeLoopback", [](Row& r) { r.type = 24; }, 3, "Loopback"},
        RowCase{"TypeWireless", [](Row& r) { r.type = 71; }, 3, "ieee80211"},
        RowCase{"TypeTunnel", [](Row& r) { r.type = 131; }, 3, "tunnel"},
        RowCase{"TypeWithoutWord", [](Row& r) { r.type = 53; }, 3, "53"},
        RowCase{"MtuZero", [](Row& r) { r.mtu = 0; }, 4, "0"},
        RowCase{"Mtu", [](Row& r) { r.mtu = 65536; }, 4, "65536"},
        RowCase{"SpeedZero", [](Row& r) { r.speed = 0; }, 5, ""},
        RowCase{"SpeedHundredMillion", [](Row& r) { r.speed = 100000000; }, 5, "100 000 000"},
        RowCase{"SpeedBillion", [](Row& r) { r.speed = 1000000000; }, 5, "1000 000 000"},
        RowCase{"Address", [](Row& r) { r.physAddr = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}; }, 6,
                "00-1A-2B-3C-4D-5E"},
        RowCase{"NoAddress", [](Row& r) { r.physAddr = {}; }, 6, ""},
        RowCase{"AdminUp", [](Row& r) { r.adminStatus = 1; }, 7, "Up"},
        RowCase{"AdminTesting", [](Row& r) { r.adminStatus = 3; }, 7, "Testing"},
        RowCase{"AdminWithoutWord", [](Row& r) { r.adminStatus = 7; }, 7, "7"},
        RowCase{"OperZero", [](Row& r) { r.operStatus = 0; }, 8, "Non operational"},
        RowCase{"OperOperational", [](Row& r) { r.operStatus = 5; }, 8, "Operational"},
        RowCase{"OperWithoutWord", [](Row& r) { r.operStatus = 9; }, 8, "9"},
        RowCase{"LastChangeAtBoot", [](Row& r) { r.lastChange = 0; }, 9, "11/14/23 22:13:20"},
        RowCase{"LastChangeLater", [](Row& r) { r.lastChange = 366000; }, 9, "11/14/23 23:14:20"},
        RowCase{"OctetsReceivedZero", [](Row& r) { r.inOctets = 0; }, 10, ""},
        RowCase{"OctetsReceived1234", [](Row& r) { r.inOctets = 1234; }, 10, "1 234"},
        RowCase{"OctetsReceivedLargest", [](Row& r) { r.inOctets = 4294967295u; }, 10,
                "4 294 967 295"},
        RowCase{"UnicastReceived", [](Row& r) { r.inUcastPkts = 4294967295u; }, 11, "4294967295"},
        RowCase{"UnicastReceivedZero", [](Row& r) { r.inUcastPkts = 0; }, 11, "0"},
        RowCase{"NonunicastReceived", [](Row& r) { r.inNUcastPkts = 12; }, 12, "12"},
        RowCase{"DiscardedIncoming", [](Row& r) { r.inDiscards = 13; }, 13, "13"},
        RowCase{"IncomingErrors", [](Row& r) { r.inErrors = 14; }, 14, "14"},
        RowCase{"UnknownProtocols", [](Row& r) { r.inUnknownProtos = 15; }, 15, "15"},
        RowCase{"OctetsSentZero", [](Row& r) { r.outOctets = 0; }, 16, ""},
        RowCase{"OctetsSent1234", [](Row& r) { r.outOctets = 1234; }, 16, "1 234"},
        RowCase{"OctetsSentLargest", [](Row& r) { r.outOctets = 4294967295u; }, 16,
                "4 294 967 295"},
        RowCase{"UnicastSent", [](Row& r) { r.outUcastPkts = 17; }, 17, "17"},
        RowCase{"NonunicastSent", [](Row& r) { r.outNUcastPkts = 18; }, 18, "18"},
        RowCase{"DiscardedOutgoing", [](Row& r) { r.outDiscards = 19; }, 19, "19"},
        RowCase{"OutgoingErrors", [](Row& r) { r.outErrors = 20; }, 20, "20"},
        RowCase{"OutputQueue", [](Row& r) { r.outQLen = 21; }, 21, "21"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TextWithANulShowsUpToIt) {
    Row r = Nic(1, "card");
    // The length is given because the constructor would otherwise stop at the NUL: 4 letters, the
    // NUL and 4 more make 9.
    r.name = std::u16string(u"eth0\0junk", 9);
    Start({r});
    EXPECT_EQ(toolkit.cells[0].given.size(), 256u);  // the name field is passed whole
    EXPECT_EQ(CellText(1), u"eth0");
}

// The text is checked before the change as well as after it, so a case cannot pass by starting
// from the wrong text.
struct ChangeCase {
    const char* name;
    void (*before)(Row&);
    void (*after)(Row&);
    int row;
    const char* from;
    const char* to;
};

class RowChangeTest : public WindowTest, public ::testing::WithParamInterface<ChangeCase> {};

// Raises the expected count of one cell and then compares the counts of all of them, so a needless
// write to any other cell fails too.
TEST_P(RowChangeTest, RewritesThatRowAlone) {
    Row r = Nic(1, "card");
    GetParam().before(r);
    Start({r});
    ASSERT_EQ(ToUtf8(CellText(GetParam().row)), GetParam().from);
    std::vector<int> writes = CellWriteCounts();

    GetParam().after(r);
    TickWith({r});
    EXPECT_EQ(ToUtf8(CellText(GetParam().row)), GetParam().to);
    // Rows count from 1 and the vector from 0.
    ++writes[static_cast<std::size_t>(GetParam().row - 1)];
    EXPECT_EQ(CellWriteCounts(), writes);
}

// These are changes that a careless comparison would miss or leave half done: a name that differs
// only in letter case, a value that turns into an empty text, and a code without a word, which
// must replace the old word instead of leaving "Ethernet" standing.
INSTANTIATE_TEST_SUITE_P(
    Changes, RowChangeTest,
    ::testing::Values(ChangeCase{"NameOnlyInLetterCase", [](Row& r) { r.name = u"eth0"; },
                                 [](Row& r) { r.name = u"ETH0"; }, 1, "eth0", "ETH0"},
                      ChangeCase{"OperationalToDisconnected", [](Row& r) { r.operStatus = 5; },
                                 [](Row& r) { r.operStatus = 2; }, 8, "Operational",
                                 "Disconnected"},
                      ChangeCase{"UpToDown", [](Row& r) { r.adminStatus = 1; },
                                 [](Row& r) { r.adminStatus = 2; }, 7, "Up", "Down"},
                      ChangeCase{"OctetsBackToZero", [](Row& r) { r.inOctets = 1234; },
                                 [](Row& r) { r.inOctets = 0; }, 10, "1 234", ""},
                      ChangeCase{"CounterToZeroShowsZero", [](Row& r) { r.outErrors = 3; },
                                 [](Row& r) { r.outErrors = 0; }, 20, "3", "0"},
                      ChangeCase{"TypeWithoutWordIsNotStale", [](Row& r) { r.type = 6; },
                                 [](Row& r) { r.type = 53; }, 3, "Ethernet", "53"},
                      ChangeCase{"OperWithoutWordIsNotStale", [](Row& r) { r.operStatus = 5; },
                                 [](Row& r) { r.operStatus = 7; }, 8, "Operational", "7"},
                      ChangeCase{"AddressGone", [](Row& r) { r.physAddr = {0xAB}; },
                                 [](Row& r) { r.physAddr = {}; }, 6, "AB", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Cells are written only on a difference, but captions and the tray request go out on each
// refresh, changed or not.
TEST_F(WindowTest, UnchangedValuesWriteNoCell) {
    Row r = Nic(1, "card");
    r.inOctets = 500;
    r.speed = 1000;
    Start({r});
    const int writes = toolkit.cellWrites;
    const int captions = toolkit.captionWrites;
    toolkit.Tick();
    toolkit.Tick();
    EXPECT_EQ(toolkit.cellWrites, writes);
    // Both captions and one modify request on every refresh all the same.
    EXPECT_EQ(toolkit.captionWrites - captions, 4);
    // Start-up accounts for two requests, a modify and an add, and each of the two ticks adds one
    // modify.
    EXPECT_EQ(toolkit.shellRequests.size(), 4u);
    EXPECT_EQ(toolkit.shellRequests.back().dwMessage, shell::kNimModify);
}

// The boot moment as two clocks read apart give it: a few microseconds off
// on every read, around a wall clock that the test can set.
struct JitteringClock {
    // In UTC this is 14 November 2023, 22:13:20, the moment that the expected dates are counted
    // from.
    double wall = 1.7e9;
    unsigned step = 0;
    // 7919 leaves 7 when divided by 23, so the offsets run 0, 7, 14, 21, 5, 12 and so on. As 23 is
    // prime, all values from 0 to 22 microseconds come up before the run repeats.
    double operator()() { return wall + 1e-6 * static_cast<double>((step++ * 7919u) % 23u); }
};

TEST_F(WindowTest, AJitteringBootMomentRewritesNoDateAndASetClockRewritesItOnce) {
    // The test and the source's function share one clock. With a copy in the lambda, setting the
    // wall clock further down would have no effect on the source.
    auto clock = std::make_shared<JitteringClock>();
    source->bootClock = [clock] { return (*clock)(); };
    Row r = Nic(1, "card");
    // 12345 hundredths are 123.45 seconds, so the date shown is 22:13:20 plus 2 minutes and 3
    // seconds, with the fraction dropped.
    r.lastChange = 12345;
    Start({r});
    const std::u16string first = CellText(9);
    ASSERT_FALSE(first.empty());
    // Element 8 is row 9, the date of the last change.
    const int writesAtStart = toolkit.cells.at(8).writes;

    // Enough refreshes to go through the whole run of offsets many times. A date recomputed from
    // each raw boot moment could tip over a second and be rewritten.
    for (int i = 0; i < 300; ++i) toolkit.Tick();
    EXPECT_EQ(toolkit.cells.at(8).writes, writesAtStart);
    EXPECT_EQ(toolkit.cellWrites, kRowCount);

    // The wall clock set one hour ahead, then quiet again.
    clock->wall += 3600.0;
    for (int i = 0; i < 50; ++i) toolkit.Tick();
    // One write in 50 refreshes: the shift of an hour is too large to pass as jitter, and the new
    // moment is then kept as steadily as the old one was.
    EXPECT_EQ(toolkit.cells.at(8).writes, writesAtStart + 1);
    EXPECT_EQ(toolkit.cellWrites, kRowCount + 1);
    EXPECT_EQ(ToUtf8(first), "11/14/23 22:15:23");
    EXPECT_EQ(ToUtf8(CellText(9)), "11/14/23 23:15:23");
}

TEST_F(WindowTest, SwitchingRewritesExactlyTheRowsThatDiffer) {
    Row a = Nic(2, "first", u"eth0");
    a.speed = 100000000;
    a.inOctets = 10;
    Row b = Nic(3, "second", u"eth1");
    b.speed = 100000000;
    b.inOctets = 20;
    b.mtu = 9000;
    Start({a, b});
    std::vector<int> writes = CellWriteCounts();

    toolkit.UserChoosesEntry(1);
    // Name, index, MTU and received octets differ between the two interfaces. The speed is
    // 100000000 in both, so row 5 must keep its count although another interface is shown.
    for (int row : {1, 2, 4, 10}) ++writes[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(CellWriteCounts(), writes);
    EXPECT_EQ(CellText(1), u"eth1");
    EXPECT_EQ(CellText(2), u"3");
    EXPECT_EQ(CellText(4), u"9000");
    EXPECT_EQ(CellText(5), u"100 000 000");
    EXPECT_EQ(CellText(10), u"20");
    EXPECT_EQ(form->PreviousInterface()->InterfaceIndex(), 3u);
}

// The totals before and after the change, the picture number they should lead to, and the two
// captions.
struct ActivityCase {
    const char* name;
    std::uint32_t recv0, sent0, recv1, sent1;
    int state;
    const char* recvText;
    const char* sentText;
};

class ActivityTest : public WindowTest, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(ActivityTest, PictureIconTipAndCaptions) {
    const ActivityCase& c = GetParam();
    Row r = Nic(1, "card");
    r.inOctets = c.recv0;
    r.outOctets = c.sent0;
    Start({r});
    // Start compares with zero totals, and any traffic looks like growth there. This extra refresh
    // makes sure that the next comparison is with the first pair.
    toolkit.Tick();  // the previous totals are now these

    r.inOctets = c.recv1;
    r.outOctets = c.sent1;
    TickWith({r});
    EXPECT_EQ(toolkit.image1Picture, c.state);
    EXPECT_EQ(toolkit.TrayIcon(), c.state);
    const auto& modify = toolkit.shellRequests.back();
    EXPECT_EQ(modify.dwMessage, shell::kNimModify);
    // The icon in the record is the image list's handle for the same number as the picture in the
    // window.
    EXPECT_EQ(modify.record.hIcon, toolkit.ImageList1IconHandle(c.state));
    EXPECT_EQ(modify.record.Tip(), "Bytes received: " + std::to_string(c.recv1) +
                                       " Bytes sent: " + std::to_string(c.sent1));
    // The captions group the digits and leave zero blank, while the tip above has plain digits and
    // shows a zero.
    EXPECT_EQ(ToUtf8(toolkit.recvCaption), c.recvText);
    EXPECT_EQ(ToUtf8(toolkit.sentCaption), c.sentText);
}

// Picture 1 means that neither total grew, 2 that received grew, 3 that sent grew, and 4 that both
// did. A fall counts as no growth: 100 to 10 received with 50 to 60 sent gives 3. The largest
// totals need an unsigned comparison, since as signed numbers they would be -1 and seem to fall.
INSTANTIATE_TEST_SUITE_P(
    States, ActivityTest,
    ::testing::Values(ActivityCase{"Unchanged", 100, 50, 100, 50, 1, "100", "50"},
                      ActivityCase{"ReceivingOnly", 100, 50, 101, 50, 2, "101", "50"},
                      ActivityCase{"SendingOnly", 100, 50, 100, 51, 3, "100", "51"},
                      ActivityCase{"Both", 100, 50, 4294967295u, 4294967295u, 4, "4 294 967 295",
                                   "4 294 967 295"},
                      ActivityCase{"ReceivedFallsSentGrows", 100, 50, 10, 60, 3, "10", "60"},
                      ActivityCase{"ReceivedGrowsSentFalls", 100, 50, 110, 0, 2, "110", ""},
                      ActivityCase{"BothFall", 100, 50, 99, 49, 1, "99", "49"},
                      ActivityCase{"BothToZero", 100, 50, 0, 0, 1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no earlier refresh to compare with, so the earlier totals count as 0. One octet each
// way is growth in both, which gives picture 4.
TEST_F(WindowTest, FirstRefreshComparesWithZeroTotals) {
    Row r = Nic(1, "card");
    r.inOctets = 1;
    r.outOctets = 1;
    Start({r});
    EXPECT_EQ(toolkit.image1Picture, 4);
}

// The first entry is chosen, but captions and tip add up both interfaces: 1000000 and 234567 make
// 1234567.
TEST_F(WindowTest, TotalsSumAllInterfaces) {
    Row a = Nic(1, "a");
    a.inOctets = 1000000;
    a.outOctets = 7;
    Row b = Nic(2, "b");
    b.inOctets = 234567;
    b.outOctets = 0;
    Start({a, b});
    EXPECT_EQ(toolkit.recvCaption, u"1 234 567");
    EXPECT_EQ(toolkit.sentCaption, u"7");
    EXPECT_EQ(toolkit.shellRequests.back().record.Tip(), "Bytes received: 1234567 Bytes sent: 7");
}

}  // namespace
}  // namespace qm::test
