/*
 * Checks what start-up does and in which order, mostly from the log that the fake toolkit keeps of
 * its calls. Loading the window fills the list and selects entry 0, and a whole first refresh runs
 * before the window shows; the tray icon is added only after that. The first refresh therefore
 * sends its tray request on a record that is not filled in yet. The last cases count the table
 * reads for each refresh and check that a tick before loading does nothing.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "InterfaceRows.h"
#include "WindowFixture.h"

namespace qm::test {
namespace {

using fake::FakeToolkit;

// The two add up to 1234 octets received and 234 sent, the totals expected in the captions and the
// tip.
std::vector<fake::Row> TwoNics() {
    fake::Row a = Nic(2, "Intel Ethernet", u"eth0");
    a.inOctets = 1000;
    a.outOctets = 200;
    fake::Row b = Nic(3, "Wireless", u"wlan0");
    b.inOctets = 234;
    b.outOctets = 34;
    return {a, b};
}

// Gives the position of the first equal entry, or the size of the log if there is none. Callers
// that compare positions first check that the entry was found.
std::size_t Find(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

TEST_F(WindowTest, ColumnsAndTheTwentyOneRows) {
    Start(TwoNics());
    ASSERT_EQ(toolkit.columns.size(), 2u);
    EXPECT_EQ(toolkit.columns[0].header, u"Parameter");
    EXPECT_EQ(toolkit.columns[0].widthTwips, 3000.0f);
    EXPECT_EQ(toolkit.columns[1].header, u"Value");
    EXPECT_EQ(toolkit.columns[1].widthTwips, 1600.0f);
    // The rows table's labels, in its order.
    std::vector<std::u16string> labels;
    for (const InterfaceRow& row : kInterfaceRows) labels.emplace_back(row.label);
    EXPECT_EQ(toolkit.rowTexts, labels);
}

TEST_F(WindowTest, OneEntryPerInterfaceInTableOrderWithDuplicates) {
    // The indexes 5, 6, 1 are out of order on purpose: the list keeps the table's order. Two equal
    // descriptions stay two entries, so a description alone cannot identify an interface.
    Start({Nic(5, "Same card"), Nic(6, "Same card"), Nic(1, "Loopback")});
    EXPECT_EQ(toolkit.comboEntries,
              (std::vector<std::u16string>{u"Same card", u"Same card", u"Loopback"}));
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(2), u"5");
}

TEST_F(WindowTest, FirstRefreshRunsInsideLoadBeforeTheWindowAppears) {
    Start(TwoNics());
    const auto& log = toolkit.log;
    const std::size_t select = Find(log, "index 0");
    const std::size_t show = Find(log, "show");
    ASSERT_LT(select, log.size());
    ASSERT_LT(show, log.size());
    // Every cell of the first refresh, both captions and the picture are in
    // place when the window first shows.
    std::size_t lastCell = 0, cells = 0;
    // Keeps the position of the last cell write and counts them all, so the checks below cover the
    // whole refresh and not just its beginning.
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind("cell ", 0) == 0) lastCell = i, ++cells;
    EXPECT_EQ(cells, static_cast<std::size_t>(kRowCount));
    EXPECT_GT(lastCell, select);
    EXPECT_LT(lastCell, show);
    // Both totals grow from zero in the first refresh, which gives picture 4. A missing entry
    // would give the log's size and fail as well.
    EXPECT_LT(Find(log, "picture 4"), show);
    EXPECT_EQ(log[show + 1], "refresh");
    EXPECT_EQ(CellText(1), u"eth0");
    EXPECT_EQ(toolkit.recvCaption, u"1 234");
    EXPECT_EQ(toolkit.sentCaption, u"234");
    EXPECT_TRUE(toolkit.visible);
    // Form_Load's reading, then the first refresh's two.
    EXPECT_EQ(source->reads, 3);
}

// The first refresh sets only icon and tip and sends a modify while size, handle, id, flags and
// callback message are still 0. Start-up then fills those fields and sends the add. The size 88 is
// the 24 bytes of number fields and the 64 of the tip.
TEST_F(WindowTest, ModifyBeforeAddThenAddWithTheFilledRecord) {
    Start(TwoNics());
    ASSERT_EQ(toolkit.shellRequests.size(), 2u);
    const auto& modify = toolkit.shellRequests[0];
    EXPECT_EQ(modify.dwMessage, shell::kNimModify);
    EXPECT_EQ(modify.record.cbSize, 0u);
    EXPECT_EQ(modify.record.hWnd, 0u);
    EXPECT_EQ(modify.record.uID, 0u);
    EXPECT_EQ(modify.record.uFlags, 0u);
    EXPECT_EQ(modify.record.uCallbackMessage, 0u);
    EXPECT_EQ(FakeToolkit::IconNumber(modify.record.hIcon), 4);
    EXPECT_EQ(modify.record.Tip(), "Bytes received: 1234 Bytes sent: 234");

    const auto& add = toolkit.shellRequests[1];
    EXPECT_EQ(add.dwMessage, shell::kNimAdd);
    EXPECT_EQ(add.record.cbSize, 88u);
    EXPECT_EQ(add.record.hWnd, FakeToolkit::kHandle);
    EXPECT_EQ(add.record.uID, 1u);
    EXPECT_EQ(add.record.uFlags, 7u);
    EXPECT_EQ(add.record.uCallbackMessage, 512u);
    EXPECT_EQ(add.record.hIcon, toolkit.ImageList1IconHandle(4));
    EXPECT_EQ(add.record.Tip(), "Bytes received: 1234 Bytes sent: 234");
    EXPECT_LT(Find(toolkit.log, "show"), Find(toolkit.log, "shell 0"));
}

TEST_F(WindowTest, TrayShowsIconFourAfterStartUpWhateverTheTraffic) {
    Start({Nic(1, "Quiet")});  // no traffic: the first refresh chooses idle
    // The window's picture follows the traffic at once, but the add always carries icon 4. The
    // tray catches up with the modify request of the next tick.
    EXPECT_EQ(toolkit.image1Picture, 1);
    EXPECT_EQ(toolkit.TrayIcon(), 4);
    EXPECT_EQ(toolkit.TrayTip(), "Bytes received: 0 Bytes sent: 0");
    EXPECT_EQ(toolkit.recvCaption, u"");
    EXPECT_EQ(toolkit.sentCaption, u"");
    toolkit.Tick();
    EXPECT_EQ(toolkit.TrayIcon(), 1);
}

TEST_F(WindowTest, EachRefreshReadsTheTableTwiceAndFetchesTheRowsOnce) {
    Start(TwoNics());
    const int reads = source->reads;
    const int fetches = toolkit.listItemsFetches;
    for (int i = 0; i < 3; ++i) toolkit.Tick();
    // Three refreshes with two reads each make 6, while the row objects are fetched once for each
    // refresh and then reused for all cells.
    EXPECT_EQ(source->reads - reads, 6);
    EXPECT_EQ(toolkit.listItemsFetches - fetches, 3);
}

TEST_F(WindowTest, NoTickBeforeLoad) {
    // The table is served but the window is not started, so a read or a log entry could come only
    // from the tick itself.
    source->Serve(TwoNics());
    toolkit.Tick();
    EXPECT_EQ(source->reads, 0);
    EXPECT_TRUE(toolkit.log.empty());
}

}  // namespace
}  // namespace qm::test
