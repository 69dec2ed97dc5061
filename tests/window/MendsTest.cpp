/*
 * Drives the window through a fake toolkit and a scripted interface table, and checks how the
 * list, the choice and the cells follow a table that changes. A case starts the window with some
 * rows, notes the toolkit's counters and texts, serves another table, ticks, and compares. A
 * refresh reads the table twice: the list follows the first answer, and the cells are written only
 * if the second still agrees about the chosen interface. Serving two different answers in turn
 * therefore shows what a refresh does when it has to give up halfway. The last cases cover
 * start-up without a table and hiding without a notification area.
 */
#include <ostream>
#include <string>
#include <vector>

#include "InterfaceRows.h"
#include "NamedCases.h"
#include "WindowFixture.h"

namespace qm::test {
namespace {

using test_support::PrintTo;

using fake::Answer;
using fake::BuildImage;
using fake::FakeToolkit;
using fake::Row;

std::vector<std::u16string> Entries(std::initializer_list<const char16_t*> texts) {
    return {texts.begin(), texts.end()};
}

// True if the log holds an index change that is not marked quiet, such as a plain "index 0".
// Searching backwards from position 0 can match only at the very start, so rfind serves as a
// prefix test here.
bool Nested(const std::vector<std::string>& log) {
    for (const auto& e : log)
        if (e.rfind("index ", 0) == 0 && e.find("quiet") == std::string::npos) return true;
    return false;
}

// The list follows the table.

TEST_F(WindowTest, ANewInterfaceJoinsTheListAndKeepsTheChoice) {
    const Row eth = Nic(2, "Ethernet card", u"eth0");
    const Row wlan = Nic(3, "Wireless card", u"wlan0");
    Start({eth, wlan});
    toolkit.UserChoosesEntry(1);
    // The counters are taken after the choice, because choosing an entry itself refreshes the rows
    // and would otherwise be counted below.
    const int writes = toolkit.cellWrites;
    const int reads = source->reads;
    const std::size_t from = LogSize();

    TickWith({Nic(1, "Loopback", u"lo"), eth, wlan});
    EXPECT_EQ(toolkit.comboEntries, Entries({u"Loopback", u"Ethernet card", u"Wireless card"}));
    // The new interface goes in front, so the chosen one moves from entry 1 to entry 2. The choice
    // follows the interface, not the place.
    EXPECT_EQ(toolkit.comboIndex, 2);
    EXPECT_EQ(CellText(1), u"wlan0");
    EXPECT_EQ(toolkit.cellWrites, writes);  // the same interface, the same values
    // Two reads are one refresh. If putting the index back started a refresh of its own, the
    // difference would be larger.
    EXPECT_EQ(source->reads - reads, 2);
    EXPECT_FALSE(Nested(LogSince(from)));
}

TEST_F(WindowTest, TheChosenInterfaceGoneMovesToTheFirstEntry) {
    const Row eth = Nic(2, "Ethernet card", u"eth0");
    const Row wlan = Nic(3, "Wireless card", u"wlan0");
    Start({eth, wlan});
    toolkit.UserChoosesEntry(1);

    // Interface 3 was chosen and is no longer in the table, so the choice falls back to entry 0
    // and the rows turn to interface 2.
    TickWith({eth});
    EXPECT_EQ(toolkit.comboEntries, Entries({u"Ethernet card"}));
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(1), u"eth0");
    EXPECT_EQ(CellText(2), u"2");
}

TEST_F(WindowTest, TheRowsNeverShowAnInterfaceUnderAnothersName) {
    // The same count, another interface at the chosen place.
    Start({Nic(2, "Ethernet card", u"eth0"), Nic(3, "Wireless card", u"wlan0")});
    toolkit.UserChoosesEntry(1);

    // Both tables have two rows, so a comparison of counts would see no change. Place 1 now holds
    // interface 7 instead of 3, and the choice goes to entry 0 instead of staying on the stranger.
    TickWith({Nic(2, "Ethernet card", u"eth0"), Nic(7, "USB modem", u"wwan0")});
    EXPECT_EQ(toolkit.comboEntries, Entries({u"Ethernet card", u"USB modem"}));
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(1), u"eth0");
}

TEST_F(WindowTest, ARenamedDescriptionRenewsItsEntry) {
    Start({Nic(2, "Old name", u"eth0")});
    // The interface index and the name stay the same; a different description alone must be enough
    // to renew the list.
    TickWith({Nic(2, "New name", u"eth0")});
    EXPECT_EQ(toolkit.comboEntries, Entries({u"New name"}));
    EXPECT_EQ(toolkit.comboIndex, 0);
}

TEST_F(WindowTest, AnUnchangedTableLeavesTheListAlone) {
    Start({Nic(2, "Ethernet card"), Nic(3, "Wireless card")});
    const std::size_t from = LogSize();
    for (int i = 0; i < 3; ++i) toolkit.Tick();
    // A line without the prefix gives npos, so only a line that starts with "combo " fails.
    // Rebuilding an equal list would show up here even though the entries look the same
    // afterwards.
    for (const std::string& line : LogSince(from)) EXPECT_NE(line.rfind("combo ", 0), 0u) << line;
}

// The guard and the table shrinking between the two reads.

TEST_F(WindowTest, EveryInterfaceGoneStopsAtTheGuard) {
    Row r = Nic(2, "Ethernet card", u"eth0");
    r.inOctets = 100;
    Start({r});
    const std::vector<std::u16string> cells = toolkit.ShownCells();
    const int captions = toolkit.captionWrites;
    const std::size_t requests = toolkit.shellRequests.size();
    const int picture = toolkit.image1Picture;

    // Two empty refreshes in a row: the first empties the list, the second starts with it already
    // empty, and neither may touch cells, captions, icon or picture.
    TickWith({});
    TickWith({});
    EXPECT_TRUE(toolkit.comboEntries.empty());
    EXPECT_EQ(toolkit.comboIndex, -1);
    EXPECT_EQ(toolkit.ShownCells(), cells);
    EXPECT_EQ(toolkit.captionWrites, captions);
    EXPECT_EQ(toolkit.shellRequests.size(), requests);
    EXPECT_EQ(toolkit.image1Picture, picture);

    // Back with more traffic: the growth over the gap counts once.
    r.inOctets = 150;
    // Received goes from 100 before the gap to 150 and sent stays 0, so the picture is 2, for
    // receiving only. The tip shows the table's own total, 150, not a sum over the gap.
    TickWith({r});
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(toolkit.image1Picture, 2);
    EXPECT_EQ(toolkit.TrayTip(), "Bytes received: 150 Bytes sent: 0");
}

TEST_F(WindowTest, ATableThatShrinksBetweenTheReadsChangesNothing) {
    const std::vector<Row> three = {Nic(1, "a"), Nic(2, "b"), Nic(3, "c", u"third")};
    Start(three);
    toolkit.UserChoosesEntry(2);
    ASSERT_EQ(CellText(1), u"third");
    const std::vector<std::u16string> cells = toolkit.ShownCells();
    const int captions = toolkit.captionWrites;
    const std::size_t requests = toolkit.shellRequests.size();

    // The first read still has three rows, so the list stays and place 2 stays chosen. The second
    // read has only places 0 and 1, so the chosen place lies beyond its end.
    source->ServeInTurn({Answer{.image = BuildImage(three)},
                         Answer{.image = BuildImage({Nic(1, "a"), Nic(2, "b")})}});
    toolkit.Tick();
    EXPECT_EQ(LastEventError(), "");
    EXPECT_EQ(toolkit.ShownCells(), cells);
    EXPECT_EQ(toolkit.captionWrites, captions);
    EXPECT_EQ(toolkit.shellRequests.size(), requests);
    // The abandoned refresh leaves the remembered interface alone as well, so the next one still
    // compares with interface 3.
    EXPECT_EQ(form->PreviousInterface()->InterfaceIndex(), 3u);

    // The next refresh follows the smaller table.
    toolkit.Tick();
    EXPECT_EQ(toolkit.comboEntries, Entries({u"a", u"b"}));
    EXPECT_EQ(toolkit.comboIndex, 0);
}

TEST_F(WindowTest, AnotherInterfaceAtThePlaceInTheSecondReadChangesNothing) {
    const std::vector<Row> two = {Nic(1, "a", u"one"), Nic(2, "b", u"two")};
    Start(two);
    toolkit.UserChoosesEntry(1);
    const std::vector<std::u16string> cells = toolkit.ShownCells();

    // Place 1 exists in both answers but holds interface 2 in the first and 9 in the second. A
    // range check would let this through; the interface itself has to be compared.
    source->ServeInTurn({Answer{.image = BuildImage(two)},
                         Answer{.image = BuildImage({Nic(1, "a", u"one"), Nic(9, "z", u"new")})}});
    toolkit.Tick();
    EXPECT_EQ(toolkit.ShownCells(), cells);
    EXPECT_EQ(CellText(1), u"two");
}

TEST_F(WindowTest, AnInterfaceRenamedBetweenTheReadsWaitsForTheNextRefresh) {
    const std::vector<Row> two = {Nic(1, "one: veth", u"one"), Nic(2, "two: bridge", u"two")};
    Start(two);
    toolkit.UserChoosesEntry(1);
    const std::vector<std::u16string> cells = toolkit.ShownCells();

    const std::vector<Row> renamed = {Nic(1, "one: veth", u"one"), Nic(2, "br0: bridge", u"br0")};
    // The index at place 1 is 2 in both answers, and only the texts differ. Writing the cells now
    // would put br0 beside a list entry that still says "two: bridge".
    source->ServeInTurn({Answer{.image = BuildImage(two)}, Answer{.image = BuildImage(renamed)}});
    toolkit.Tick();
    EXPECT_EQ(toolkit.ShownCells(), cells);
    EXPECT_EQ(toolkit.comboEntries, Entries({u"one: veth", u"two: bridge"}));

    toolkit.Tick();
    EXPECT_EQ(toolkit.comboEntries, Entries({u"one: veth", u"br0: bridge"}));
    // Interface 2 is recognised by its index, so the choice survives the new name and description.
    EXPECT_EQ(toolkit.comboIndex, 1);
    EXPECT_EQ(CellText(1), u"br0");
}

// An empty table at start-up.

TEST_F(WindowTest, StartsWithoutInterfacesAndPicksThemUpLater) {
    Start({});
    EXPECT_TRUE(toolkit.visible);
    EXPECT_TRUE(toolkit.comboEntries.empty());
    EXPECT_EQ(toolkit.comboIndex, -1);
    // With no interface to show, no cell is written at all, yet the window and the tray icon still
    // appear.
    EXPECT_EQ(toolkit.cellWrites, 0);
    EXPECT_EQ(toolkit.recvCaption, u"");
    EXPECT_EQ(toolkit.sentCaption, u"");
    EXPECT_TRUE(toolkit.TrayPresent());
    EXPECT_EQ(toolkit.TrayTip(), "Bytes received: 0 Bytes sent: 0");

    toolkit.Tick();
    EXPECT_EQ(toolkit.cellWrites, 0);

    Row r = Nic(4, "Late card", u"eth9");
    r.inOctets = 5;
    TickWith({r});
    EXPECT_EQ(toolkit.comboEntries, Entries({u"Late card"}));
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(1), u"eth9");
    // The refreshes without an interface wrote nothing, so the first one that has an interface
    // must write each row once.
    EXPECT_EQ(toolkit.cellWrites, kRowCount);
    EXPECT_EQ(toolkit.TrayIcon(), 2);
}

TEST_F(WindowTest, NoTableOnTheSystemSaysSoOnceAndStillOpens) {
    // With 50 as the result of the size query, start-up and the three ticks all fail to get a
    // table, but only one message may appear.
    source->Serve(Answer{.sizeResult = 50});
    StartServed();
    for (int i = 0; i < 3; ++i) toolkit.Tick();
    EXPECT_EQ(messageBox->prompts,
              std::vector<std::u16string>{u"IP Helper is not supported by this system."});
    EXPECT_TRUE(toolkit.visible);
    EXPECT_TRUE(toolkit.comboEntries.empty());

    // The table becomes readable: the list fills, and nothing is said again.
    TickWith({Nic(1, "lo: loopback", u"lo"), Nic(2, "eth0: Ethernet", u"eth0")});
    EXPECT_EQ(toolkit.comboEntries, Entries({u"lo: loopback", u"eth0: Ethernet"}));
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(1), u"lo");
    EXPECT_EQ(messageBox->prompts.size(), 1u);
}

// The first refresh writes every row.

TEST_F(WindowTest, FirstRefreshWritesEveryRowEvenItsDefaults) {
    // Zero fields would compare equal to a blank record of earlier values, and a refresh that
    // writes only differences would skip them. The first refresh has to write them regardless.
    Row r;
    r.index = 0;
    r.type = 0;
    r.mtu = 0;
    r.adminStatus = 0;
    r.operStatus = 0;
    r.descr = "all zero";
    Start({r});
    EXPECT_EQ(CellWriteCounts(), std::vector<int>(kRowCount, 1));
    EXPECT_EQ(CellText(2), u"0");
    EXPECT_EQ(CellText(3), u"0");
    EXPECT_EQ(CellText(4), u"0");
    EXPECT_EQ(CellText(7), u"0");
    EXPECT_EQ(CellText(8), u"Non operational");
    EXPECT_EQ(CellText(11), u"0");
    EXPECT_EQ(CellText(21), u"0");
    // Speed and received octets show zero as an empty text, unlike the counters. The write counts
    // above prove that these cells were written and not merely left empty.
    EXPECT_EQ(CellText(5), u"");
    EXPECT_EQ(CellText(10), u"");
}

// Without a notification area the window stays reachable.

TEST_F(WindowTest, WithoutANotificationAreaHideOnlyMinimizes) {
    toolkit.notificationArea = false;
    Start({Nic(1, "card")});
    toolkit.ClickHide();
    EXPECT_EQ(toolkit.windowState, WindowState::Minimized);
    EXPECT_TRUE(toolkit.visible);
    // Hiding the window with no tray icon to click would leave the user no way to bring it back.
    EXPECT_EQ(toolkit.hideCount, 0);

    toolkit.SetWindowState(WindowState::Normal);
    toolkit.UserMinimizes();
    EXPECT_TRUE(toolkit.visible);
    EXPECT_EQ(toolkit.hideCount, 0);
}

TEST_F(WindowTest, ANotificationAreaThatAppearsLaterHidesAgain) {
    toolkit.notificationArea = false;
    Start({Nic(1, "card")});
    // No refresh comes between this line and the click, so hiding must not depend on what start-up
    // found.
    toolkit.notificationArea = true;
    toolkit.ClickHide();
    EXPECT_FALSE(toolkit.visible);
}

}  // namespace
}  // namespace qm::test
