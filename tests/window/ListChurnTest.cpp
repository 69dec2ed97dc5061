// The drop-down list under interfaces that come, go and change: only the
// entries that changed are touched, never while the user has the list open,
// and the choice stays on its interface.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "NamedCases.h"
#include "WindowFixture.h"

namespace qm::test {
namespace {

using fake::Row;
using test_support::PrintTo;

// The first argument is the index, by which these tests tell interfaces apart; descriptions and
// names may change under it.
const Row lo = Nic(1, "lo: loopback", u"lo");
const Row eth = Nic(2, "eth0: Ethernet", u"eth0");
const Row veth = Nic(3, "veth1: veth", u"veth1");
const Row br = Nic(4, "br0: bridge", u"br0");
const Row tun = Nic(5, "tun0: tunnel", u"tun0");

// Widens each char to one UTF-16 unit, which gives the right text for ASCII descriptions only.
std::vector<std::u16string> Descriptions(const std::vector<Row>& rows) {
    std::vector<std::u16string> out;
    for (const Row& r : rows) out.emplace_back(r.descr.begin(), r.descr.end());
    return out;
}

// What the window did to the list: its entries and its selection.
std::vector<std::string> ListChanges(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. Lines about cells, the title or the tray drop out.
    for (const std::string& line : log)
        if (line.rfind("combo ", 0) == 0 || line.rfind("index ", 0) == 0) out.push_back(line);
    return out;
}

// The chosen entry is a position in the table before the refresh, the index a position in the
// table after it. Positions in the expected changes refer to the list as the earlier changes left
// it, so their order matters.
struct ChurnCase {
    const char* name;
    std::vector<Row> before;
    int chosen;
    std::vector<Row> after;
    std::vector<std::string> changes;
    int index;
    std::u16string shownName;
};

// Works on a copy and keeps the index, so the result is the same interface under another text.
// That is why the cases expect a text change and not a removal with an insertion.
Row Renamed(Row r, std::string descr, std::u16string name) {
    r.descr = std::move(descr);
    r.name = std::move(name);
    return r;
}

// SeveralAtOnce, traced: lo, eth, veth, br loses entry 1, gains tun at 0, and then br, by now at
// 3, gets its new text. The choice on veth goes from 2 to 1 and back to 2 without an index line;
// that line is expected only where the chosen entry itself was taken out. ReplacedAtTheSamePlace
// has another index at the same position, so its entry is removed and inserted.
const ChurnCase kCases[] = {
    {"NothingChanged", {lo, eth, veth}, 1, {lo, eth, veth}, {}, 1, u"eth0"},
    {"InsertedBeforeTheSelection", {lo, veth}, 1, {lo, eth, veth}, {"combo insert 1"}, 2, u"veth1"},
    {"InsertedAfterTheSelection", {lo, eth}, 1, {lo, eth, br}, {"combo insert 2"}, 1, u"eth0"},
    {"RemovedBeforeTheSelection", {lo, eth, veth}, 2, {lo, veth}, {"combo remove 1"}, 1, u"veth1"},
    {"TheSelectedRemoved",
     {lo, eth, veth},
     1,
     {lo, veth},
     {"combo remove 1", "index 0 quiet"},
     0,
     u"lo"},
    {"TheSelectedRenamed",
     {lo, eth},
     1,
     {lo, Renamed(eth, "wan0: Ethernet", u"wan0")},
     {"combo text 1"},
     1,
     u"wan0"},
    {"AnotherRenamed",
     {lo, eth, veth},
     2,
     {lo, Renamed(eth, "wan0: Ethernet", u"wan0"), veth},
     {"combo text 1"},
     2,
     u"veth1"},
    {"ReplacedAtTheSamePlace",
     {lo, eth, veth},
     2,
     {lo, br, veth},
     {"combo remove 1", "combo insert 1"},
     2,
     u"veth1"},
    {"TheSelectedMovedToTheTop",
     {lo, eth, veth},
     2,
     {veth, lo, eth},
     {"combo remove 2", "combo insert 0", "index 0 quiet"},
     0,
     u"veth1"},
    {"SeveralAtOnce",
     {lo, eth, veth, br},
     2,
     {tun, lo, veth, Renamed(br, "br1: bridge", u"br1")},
     {"combo remove 1", "combo insert 0", "combo text 3"},
     2,
     u"veth1"},
};

class ListChurn : public WindowTest, public ::testing::WithParamInterface<ChurnCase> {};

TEST_P(ListChurn, OnlyTheChangedEntriesAreTouchedAndTheChoiceStaysOnItsInterface) {
    const ChurnCase& c = GetParam();
    Start(c.before);
    toolkit.UserChoosesEntry(c.chosen);
    // Taken after the start and the user's choice, so that what those wrote to the log isn't
    // counted as the refresh's work.
    const std::size_t from = LogSize();

    TickWith(c.after);
    EXPECT_EQ(ListChanges(LogSince(from)), c.changes);
    EXPECT_EQ(toolkit.comboEntries, Descriptions(c.after));
    EXPECT_EQ(toolkit.comboIndex, c.index);
    EXPECT_EQ(CellText(1), c.shownName);

    // Settled: the next tick leaves the list alone.
    const std::size_t settled = LogSize();
    toolkit.Tick();
    EXPECT_EQ(ListChanges(LogSince(settled)), std::vector<std::string>{});
}

// The case names go into the test names unaltered, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ListChurn, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Readings that change at random, in order as well: after every refresh the
// list is the table, and the choice is on its interface while that is there.
TEST_F(WindowTest, TheListEndsAsTheTableAfterAnyChanges) {
    // The fixed seed makes each run take the same steps, so the step number in a failure message
    // is enough to find it again.
    std::mt19937 random(11);
    std::vector<Row> rows = {lo, eth, veth, br, tun};
    // Starts above the five indexes in use and only grows, so a new interface can't be taken for
    // one that went.
    std::uint32_t next = 6;
    Start(rows);
    for (int step = 0; step < 300; ++step) {
        const int changes = static_cast<int>(random() % 4);
        int erased = 0;
        bool swapped = false;
        for (int c = 0; c < changes; ++c) {
            // An empty table gives 0, which avoids a division by zero and is still a valid place
            // to insert.
            const std::size_t at = rows.empty() ? 0 : random() % rows.size();
            switch (random() % 4) {
                case 0: {
                    const std::uint32_t i = next++;
                    // Appended piece by piece: GCC 12 warns falsely of overlap on "n" + ...
                    std::string descr = "n";
                    descr += std::to_string(i);
                    descr += ": veth";
                    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), Nic(i, descr));
                    break;
                }
                case 1:
                    if (rows.empty()) break;
                    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
                    // Also counts a row that was added and erased within one step, which the list
                    // never showed. The check below is therefore an upper bound, not an equality.
                    ++erased;
                    break;
                case 2:
                    if (!rows.empty()) rows[at].descr += "x";
                    break;
                default:
                    if (rows.size() > 1) {
                        // Both positions may be the same; the flag then merely skips the check on
                        // removals for this step.
                        std::swap(rows[at], rows[random() % rows.size()]);
                        swapped = true;
                    }
                    break;
            }
        }
        const int before = toolkit.comboIndex;
        const std::uint32_t chosen =
            before >= 0 ? form->PreviousInterface()->InterfaceIndex() : 0xFFFFFFFF;
        const std::size_t from = LogSize();
        TickWith(rows);
        ASSERT_EQ(toolkit.comboEntries, Descriptions(rows)) << "step " << step;
        // Never rebuilt: where nothing moved, only the entries of interfaces
        // that went are taken out.
        if (!swapped) {
            const std::vector<std::string> log = LogSince(from);
            const auto removes = std::count_if(log.begin(), log.end(), [](const std::string& l) {
                return l.rfind("combo remove ", 0) == 0;
            });
            // Additions and changed descriptions must not cost a removal, so a list that was
            // cleared and filled again would fail here.
            ASSERT_LE(removes, erased) << "step " << step;
        }
        const bool stillThere =
            std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.index == chosen; });
        if (stillThere) {
            ASSERT_EQ(rows[static_cast<std::size_t>(toolkit.comboIndex)].index, chosen)
                << "step " << step;
        } else {
            // Covers a chosen interface that went and a list that was empty before: the first
            // entry is selected, or none if the table is empty.
            ASSERT_EQ(toolkit.comboIndex, rows.empty() ? -1 : 0) << "step " << step;
        }
        // Moves the choice away from the top now and then, since each lost interface sends it back
        // to entry 0.
        if (!rows.empty() && random() % 5 == 0)
            toolkit.UserChoosesEntry(static_cast<int>(random() % rows.size()));
    }
}

TEST_F(WindowTest, TheOpenListIsLeftAloneUntilItCloses) {
    // A copy, because its counter changes below while index and description stay those of veth.
    Row moving = veth;
    Start({lo, eth, moving});
    toolkit.UserChoosesEntry(2);
    toolkit.UserOpensList();
    const std::size_t from = LogSize();

    // While open: the rows still follow the chosen interface.
    moving.inOctets = 1234;
    TickWith({lo, br, moving, tun});
    TickWith({lo, br, moving, tun});
    EXPECT_EQ(ListChanges(LogSince(from)), std::vector<std::string>{});
    EXPECT_EQ(toolkit.comboChangesWhileOpen, 0);
    EXPECT_EQ(toolkit.comboEntries, Descriptions({lo, eth, veth}));
    EXPECT_EQ(CellText(1), u"veth1");
    EXPECT_EQ(CellText(10), u"1 234");

    toolkit.UserClosesList();
    toolkit.Tick();
    // Both refreshes made while the list was open end in one set of changes. From lo, eth, veth:
    // without entry 1 it is lo, veth; with br at 1 and tun at 3 it is lo, br, veth, tun. The
    // choice on veth is at 2 again.
    EXPECT_EQ(ListChanges(LogSince(from)),
              (std::vector<std::string>{"combo remove 1", "combo insert 1", "combo insert 3"}));
    EXPECT_EQ(toolkit.comboEntries, Descriptions({lo, br, veth, tun}));
    EXPECT_EQ(toolkit.comboIndex, 2);
}

TEST_F(WindowTest, APickFromTheOpenListLandsOnTheEntryChosenWhateverCameMeanwhile) {
    Start({lo, eth, veth});
    toolkit.UserOpensList();
    // Two interfaces come ahead of the ones shown, one goes, while the user looks.
    TickWith({tun, br, lo, veth});

    toolkit.UserPicksFromOpenList(2);  // "veth1: veth", as the open list shows it
    EXPECT_EQ(CellText(1), u"veth1");
    EXPECT_EQ(toolkit.comboEntries, Descriptions({tun, br, lo, veth}));
    // Position 2 of the open list is veth, but in the new table it is lo. The pick has to be
    // matched by interface, which puts it at 3.
    EXPECT_EQ(toolkit.comboIndex, 3);
    EXPECT_EQ(form->PreviousInterface()->InterfaceIndex(), 3u);
    EXPECT_EQ(toolkit.comboChangesWhileOpen, 0);
}

TEST_F(WindowTest, APickOfAnInterfaceThatWentWhileTheListWasOpenShowsTheFirstEntry) {
    Start({lo, eth, veth});
    toolkit.UserOpensList();
    TickWith({lo, veth});

    // In the new table position 1 is veth, so a pick taken by position alone would show an
    // interface the user didn't choose.
    toolkit.UserPicksFromOpenList(1);  // "eth0: Ethernet", gone
    EXPECT_EQ(toolkit.comboEntries, Descriptions({lo, veth}));
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(1), u"lo");
}

}  // namespace
}  // namespace qm::test
