#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "IfTableLayout.h"
#include "Texts.h"
#include "WindowFixture.h"

namespace qm::test {
namespace {

using fake::Answer;
using fake::BuildImage;
using fake::Row;

const Row kA = [] {
    Row r = Nic(1, "a: loopback", u"a");
    r.inOctets = 100;
    r.outOctets = 50;
    return r;
}();
const Row kB = [] {
    Row r = Nic(2, "b: Ethernet", u"b");
    r.inOctets = 7000;
    r.outOctets = 3000;
    r.mtu = 9000;
    return r;
}();

struct FailedRead {
    const char* name;
    Answer answer;
};

void PrintTo(const FailedRead& c, std::ostream* os) {
    *os << c.name;
}

// Reads that could not give the table, as the sources answer them.
std::vector<FailedRead> FailedReads() {
    const auto ab = BuildImage({kA, kB});
    return {
        {"fill answers 122", {.image = ab, .fillResult = iftable::kErrorInsufficientBuffer}},
        {"fill answers 50", {.image = ab, .fillResult = iftable::kErrorNotSupported}},
        {"size query answers 50", {.image = ab, .sizeResult = iftable::kErrorNotSupported}},
        {"size query fails for now", {.image = ab, .sizeResult = iftable::kErrorGenFailure}},
        // The fill gives the rows it still has under the count it announced.
        {"row lost between the size query and the fill", {.image = BuildImage({kA}, 2)}},
    };
}

// What the user sees of the window, beyond its rows.
struct Seen {
    std::vector<std::u16string> entries;
    int index;
    std::vector<std::u16string> cells;
    std::u16string recv, sent;
    int picture;
    int trayIcon;
    std::string tip;
    bool operator==(const Seen&) const = default;
};

class FailedReadTest : public WindowTest, public ::testing::WithParamInterface<FailedRead> {
  protected:
    Seen Now() const {
        return {toolkit.comboEntries, toolkit.comboIndex,  toolkit.ShownCells(),
                toolkit.recvCaption,  toolkit.sentCaption, toolkit.image1Picture,
                toolkit.TrayIcon(),   toolkit.TrayTip()};
    }
};

TEST_P(FailedReadTest, KeepsTheListTheChoiceAndTheRowsAndSaysSoInTheTitle) {
    Start({kA, kB});
    toolkit.UserChoosesEntry(1);
    toolkit.Tick();
    ASSERT_EQ(CellText(1), u"b");
    const Seen before = Now();

    const std::size_t from = LogSize();
    source->Serve(GetParam().answer);
    // A read that fails now and then passes unnoticed.
    for (int i = 1; i < kFailedReadsBeforeNote; ++i) toolkit.Tick();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LogSince(from), std::vector<std::string>{});
    EXPECT_EQ(toolkit.formCaption, kFormCaption);
    // Reads that keep failing: the title says so, and nothing else changes.
    toolkit.Tick();
    toolkit.Tick();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LogSince(from), std::vector<std::string>{"title"});
    EXPECT_EQ(toolkit.formCaption, kReadsFailingCaption);
    EXPECT_TRUE(messageBox->prompts.empty());

    // Back: the choice and the rows are where they were, and the title is the design's.
    const int writes = toolkit.cellWrites;
    TickWith({kA, kB});
    EXPECT_EQ(toolkit.comboEntries, before.entries);
    EXPECT_EQ(toolkit.comboIndex, 1);
    EXPECT_EQ(toolkit.ShownCells(), before.cells);
    EXPECT_EQ(toolkit.cellWrites, writes);
    EXPECT_EQ(toolkit.formCaption, kFormCaption);
    EXPECT_EQ(toolkit.TrayTip(), "Bytes received: 7100 Bytes sent: 3050");
    EXPECT_EQ(toolkit.TrayIcon(), 1);  // no growth over the gap
}

// The same when the refresh's first read was good and its second is not.
TEST_P(FailedReadTest, AtTheSecondReadChangesNothingEither) {
    Start({kA, kB});
    toolkit.UserChoosesEntry(1);
    const Seen before = Now();

    const std::size_t from = LogSize();
    std::vector<Answer> turns;
    for (int i = 0; i < kFailedReadsBeforeNote; ++i) {
        turns.push_back(Answer{.image = BuildImage({kA, kB})});
        turns.push_back(GetParam().answer);
    }
    source->ServeInTurn(turns);
    for (int i = 0; i < kFailedReadsBeforeNote; ++i) toolkit.Tick();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LogSince(from), std::vector<std::string>{"title"});
    EXPECT_EQ(toolkit.formCaption, kReadsFailingCaption);

    TickWith({kA, kB});
    EXPECT_EQ(toolkit.comboIndex, 1);
    EXPECT_EQ(CellText(1), u"b");
    EXPECT_EQ(toolkit.formCaption, kFormCaption);
}

INSTANTIATE_TEST_SUITE_P(Fills, FailedReadTest, ::testing::ValuesIn(FailedReads()),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(WindowTest, ReadsThatFailFromTheStartOpenTheWindowWithoutABox) {
    // Start-up's read and the ticks' until the note, one more, then a good one.
    std::vector<Answer> turns(kFailedReadsBeforeNote + 1,
                              Answer{.sizeResult = iftable::kErrorGenFailure});
    turns.push_back(Answer{.image = BuildImage({kA, kB})});
    source->ServeInTurn(turns);
    StartServed();
    EXPECT_TRUE(messageBox->prompts.empty());
    EXPECT_TRUE(toolkit.visible);
    EXPECT_TRUE(toolkit.TrayPresent());
    EXPECT_TRUE(toolkit.comboEntries.empty());
    EXPECT_EQ(toolkit.formCaption, kFormCaption);

    for (int i = 1; i < kFailedReadsBeforeNote; ++i) toolkit.Tick();
    EXPECT_EQ(toolkit.formCaption, kReadsFailingCaption);
    toolkit.Tick();
    EXPECT_EQ(toolkit.formCaption, kReadsFailingCaption);
    EXPECT_TRUE(toolkit.comboEntries.empty());
    toolkit.Tick();
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(1), u"a");
    EXPECT_EQ(toolkit.formCaption, kFormCaption);
    EXPECT_TRUE(messageBox->prompts.empty());
}

TEST_F(WindowTest, NoTableAtStartSaysSoInTheBoxAndTheTitleUntilOneIsRead) {
    source->Serve(Answer{.sizeResult = iftable::kErrorNotSupported});
    StartServed();
    for (int i = 1; i < kFailedReadsBeforeNote; ++i) toolkit.Tick();
    EXPECT_EQ(messageBox->prompts.size(), 1u);
    EXPECT_EQ(toolkit.formCaption, kReadsFailingCaption);
    TickWith({kA});
    EXPECT_EQ(toolkit.formCaption, kFormCaption);
    EXPECT_EQ(CellText(1), u"a");
}

// Without a failure the title is never touched.
TEST_F(WindowTest, GoodReadsLeaveTheTitleAlone) {
    Start({kA, kB});
    toolkit.UserChoosesEntry(1);
    TickWith({kA});  // b went: a good read of a smaller table
    TickWith({kA, kB});
    TickWith({});
    TickWith({kA, kB});
    EXPECT_EQ(std::count(toolkit.log.begin(), toolkit.log.end(), "title"), 0);
    EXPECT_EQ(toolkit.formCaption, kFormCaption);
}

}  // namespace
}  // namespace qm::test
