// What the user may ask for beyond the design: the list menu, the rate rows,
// the remembered interface; and that a user who asks for nothing gets the design.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "InterfaceRows.h"
#include "Rates.h"
#include "Settings.h"
#include "WindowFixture.h"

namespace qm::test {
namespace {

// Positions in the list menu, counted from 0, in the order of the captions checked below. They are
// not the keys of the same names in setting, under which the choices are stored.
constexpr int kShowRates = 0, kRatesInBits = 1, kStartOnInterface = 2;

// Table order makes lo entry 0, eth0 entry 1 and eth1 entry 2 of the combo box. Only eth0's
// counters can be set, so tests that look at a rate cell choose entry 1 first.
std::vector<fake::Row> ThreeNics(std::uint32_t eth0In = 0, std::uint32_t eth0Out = 0) {
    fake::Row lo = Nic(1, "lo", u"lo");
    fake::Row eth0 = Nic(2, "eth0", u"eth0");
    eth0.inOctets = eth0In;
    eth0.outOctets = eth0Out;
    fake::Row eth1 = Nic(3, "eth1", u"eth1");
    return {lo, eth0, eth1};
}

// Adds to the window fixture a settings store and a list of warnings that live as long as the
// test. Windows opened one after the other can share them, which is how a restart is played.
class ExtrasTest : public WindowTest {
  protected:
    // The rows are served before the load, because the window reads the table and takes its first
    // rate sample while loading.
    void StartWith(const std::vector<fake::Row>& rows, WindowOptions options) {
        source->Serve(rows);
        form = std::make_unique<frmInterfaces>(toolkit, Seams{source, messageBox, nullptr}, nullptr,
                                               std::move(options));
        toolkit.Load(*form);
    }
    // Options made by separate calls share one store, so what one window saves the next one finds.
    // The warn callback holds this fixture and must not be called after it is gone.
    WindowOptions Remembering() {
        WindowOptions o;
        o.settings = settings;
        o.warn = [this](const std::string& line) { warnings.push_back(line); };
        return o;
    }
    // The fake toolkit answers with the prepared choice while the menu opens, so the choice has to
    // be set first. The items are switches: choosing one again turns it off.
    void Choose(int item) {
        toolkit.nextListMenuChoice = item;
        toolkit.UserOpensListMenu();
    }
    // One refresh, 200 ms after the last, with eth0's counters at in and out.
    void TickAt(std::int64_t ms, std::uint32_t in, std::uint32_t out) {
        toolkit.milliseconds = ms;
        TickWith(ThreeNics(in, out));
    }

    std::shared_ptr<ISettings> settings = MakeMemorySettings();
    std::vector<std::string> warnings;
};

TEST_F(ExtrasTest, WithNothingAskedForTheWindowDoesWhatTheDesignDoes) {
    // The same refreshes on a window given a store with nothing in it, and on
    // one given nothing at all: the same calls in the same order.
    fake::FakeToolkit plain;
    // The plain window gets a source of its own, so that both windows read the same counters
    // without sharing a table.
    auto plainSource = std::make_shared<fake::FakeIfTableSource>();
    plainSource->Serve(ThreeNics(100, 10));
    frmInterfaces plainForm(plain, Seams{plainSource, messageBox, nullptr});
    plain.Load(plainForm);
    StartWith(ThreeNics(100, 10), Remembering());
    // Only the second window's clock is moved. The logs must match all the same, since time plays
    // no part while no rates are shown.
    for (std::uint32_t i = 1; i <= 3; ++i) {
        plainSource->Serve(ThreeNics(100 + i * 1000, 10 + i));
        plain.Tick();
        TickAt(i * 200, 100 + i * 1000, 10 + i);
    }
    // Equal logs cover the calls and their order; the checks below name the extras that must not
    // appear: rows, a menu, a tip or a warning.
    EXPECT_EQ(toolkit.log, plain.log);
    EXPECT_EQ(toolkit.rowTexts.size(), static_cast<std::size_t>(kRowCount));
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_TRUE(toolkit.listMenus.empty());
    EXPECT_EQ(toolkit.recvTip, u"");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ExtrasTest, TheListMenuOffersThreeCheckableItemsThatShowWhatHolds) {
    StartWith(ThreeNics(), Remembering());
    toolkit.UserOpensListMenu();
    Choose(kShowRates);
    Choose(kRatesInBits);
    toolkit.UserOpensListMenu();
    // The two calls of Choose open a menu as well, so menu 0 shows the state before any choice and
    // menu 3 the state after both.
    ASSERT_EQ(toolkit.listMenus.size(), 4u);
    const std::vector<std::u16string> captions{u"Show &rates", u"Rates in &bits",
                                               u"&Start on this interface"};
    for (const auto& menu : toolkit.listMenus) {
        ASSERT_EQ(menu.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(menu[i].caption, captions[i]);
    }
    auto checks = [](const std::vector<MenuItem>& menu) {
        return std::vector<bool>{menu[0].checked, menu[1].checked, menu[2].checked};
    };
    EXPECT_EQ(checks(toolkit.listMenus[0]), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(checks(toolkit.listMenus[3]), (std::vector<bool>{true, true, false}));
    // A menu closed without a choice changes nothing.
    EXPECT_EQ(settings->Flag(setting::kShowRates), true);
    // The item was never chosen, so nothing is stored for it; a stored false would mean that the
    // user had turned it off.
    EXPECT_EQ(settings->Flag(setting::kStartOnInterface), std::nullopt);
}

TEST_F(ExtrasTest, ShowRatesAddsTwoRowsBehindTheTwentyOneAndTakesThemAwayAgain) {
    StartWith(ThreeNics(), Remembering());
    Choose(kShowRates);
    // Row numbers count from 1 and the toolkit's vectors from 0, hence the - 1 at the lookups.
    ASSERT_EQ(toolkit.rowTexts.size(), static_cast<std::size_t>(kRowCount + 2));
    EXPECT_EQ(toolkit.rowTexts[kReceiveRateRow - 1], u"Receive rate");
    EXPECT_EQ(toolkit.rowTexts[kSendRateRow - 1], u"Send rate");
    EXPECT_EQ(settings->Flag(setting::kShowRates), true);

    Choose(kShowRates);
    EXPECT_EQ(toolkit.rowTexts.size(), static_cast<std::size_t>(kRowCount));
    EXPECT_EQ(settings->Flag(setting::kShowRates), false);
    // The end of the log is compared exactly: the send row goes before the receive row, and
    // nothing is called after that.
    const std::vector<std::string> tail(toolkit.log.end() - 3, toolkit.log.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"list menu", "row remove " + std::to_string(kSendRateRow),
                                        "row remove " + std::to_string(kReceiveRateRow)}));
}

TEST_F(ExtrasTest, TheRateRowsGiveTheShownInterfacesBytesPerSecondOverTheLastSecond) {
    WindowOptions o = Remembering();
    // Shows the rates without storing the choice, as the last check of this test confirms.
    o.ratesThisRun = true;
    // The clock is set before the load, because the first sample is stamped with it.
    toolkit.milliseconds = 0;
    StartWith(ThreeNics(), o);
    toolkit.UserChoosesEntry(1);
    EXPECT_EQ(CellText(kReceiveRateRow), u"");  // one sample is no rate yet
    // 1 MB/s in, 125 kB/s out: after a second, and after two (the oldest
    // samples leave the span).
    for (int i = 1; i <= 10; ++i) TickAt(i * 200, i * 200'000u, i * 25'000u);
    // 200,000 bytes in 200 ms are 1,000,000 a second, and 25,000 are 125,000.
    EXPECT_EQ(CellText(kReceiveRateRow), u"1.00 MB/s");
    EXPECT_EQ(CellText(kSendRateRow), u"125 kB/s");
    // The traffic stops: a second later the rates are 0.
    for (int i = 11; i <= 15; ++i) TickAt(i * 200, 2'000'000u, 250'000u);
    // At 3000 ms the rate is measured from the sample of 2000 ms, which already holds the final
    // counters, so the difference is 0.
    EXPECT_EQ(CellText(kReceiveRateRow), u"0 B/s");
    EXPECT_EQ(CellText(kSendRateRow), u"0 B/s");
    // --rates is for this run only.
    EXPECT_EQ(settings->Flag(setting::kShowRates), std::nullopt);
}

// The difference is taken modulo 2^32: from 4,294,967,000 to 704 it is 296 + 704 = 1000 bytes.
// This holds as long as the counter makes less than one whole turn between two samples; the last
// case, from 1 to 0, is the largest difference that can be told, 4,294,967,295.
TEST_F(ExtrasTest, AWrapOfThe32BitCounterBetweenTwoRefreshesGivesTheRightRate) {
    struct Case {
        const char* name;
        std::uint32_t before;
        std::uint32_t after;  // 1000 ms later
        const char16_t* expected;
    };
    const Case cases[] = {
        {"no wrap", 1'000, 1'000 + 1'234'000, u"1.23 MB/s"},
        {"wraps by a little", 4'294'967'000u, 704, u"1.00 kB/s"},
        {"wraps from the top", 4'294'967'295u, 999'999, u"1.00 MB/s"},
        {"ends at the top", 4'294'967'295u - 50'000u, 4'294'967'295u, u"50.0 kB/s"},
        {"wraps to zero", 4'294'967'196u, 0, u"100 B/s"},
        {"nearly a whole turn", 1, 0, u"4.29 GB/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new toolkit and window, so no sample of the case before enters its
        // rate.
        fake::FakeToolkit kit;
        auto served = std::make_shared<fake::FakeIfTableSource>();
        served->Serve(ThreeNics(c.before, 0));
        WindowOptions o;
        o.ratesThisRun = true;
        frmInterfaces window(kit, Seams{served, messageBox, nullptr}, nullptr, o);
        // Load takes the first sample at 5000 ms and Tick the second at 6000 ms, so the bytes
        // between them are the rate itself.
        kit.milliseconds = 5'000;
        kit.Load(window);
        kit.UserChoosesEntry(1);
        served->Serve(ThreeNics(c.after, 0));
        kit.milliseconds = 6'000;
        kit.Tick();
        EXPECT_EQ(kit.cells.at(kReceiveRateRow - 1).shown, c.expected);
    }
}

TEST_F(ExtrasTest, RatesInBitsAreEightTimesTheBytesInTheLocalesDecimalSeparator) {
    toolkit.decimalSeparator = u',';
    WindowOptions o = Remembering();
    o.ratesThisRun = true;
    StartWith(ThreeNics(), o);
    toolkit.UserChoosesEntry(1);
    TickAt(1'000, 1'500'000, 12'345);
    EXPECT_EQ(CellText(kReceiveRateRow), u"1,50 MB/s");
    EXPECT_EQ(CellText(kSendRateRow), u"12,3 kB/s");
    // The cells change at once, without another refresh. The bits come from the unrounded rate:
    // 12,345 × 8 = 98,760 gives 98,8, while the shown 12,3 would have led to 98,4.
    Choose(kRatesInBits);
    EXPECT_EQ(CellText(kReceiveRateRow), u"12,0 Mbit/s");
    EXPECT_EQ(CellText(kSendRateRow), u"98,8 kbit/s");
    EXPECT_EQ(settings->Flag(setting::kRatesInBits), true);
}

TEST_F(ExtrasTest, OnlyRateCellsThatChangedAreWritten) {
    WindowOptions o = Remembering();
    o.ratesThisRun = true;
    StartWith(ThreeNics(), o);
    toolkit.UserChoosesEntry(1);
    TickAt(200, 1'000, 0);
    // 1,000 bytes in the first 200 ms are 5,000 a second.
    EXPECT_EQ(CellText(kReceiveRateRow), u"5.00 kB/s");
    EXPECT_EQ(CellText(kSendRateRow), u"0 B/s");
    // 5 kB/s in, nothing out, steady: no rate cell and no tip is written again.
    const std::size_t mark = LogSize();
    for (int i = 2; i <= 8; ++i) TickAt(i * 200, i * 1'000u, 0);
    for (const std::string& line : LogSince(mark)) {
        EXPECT_NE(line, "cell " + std::to_string(kReceiveRateRow));
        EXPECT_NE(line, "cell " + std::to_string(kSendRateRow));
        // rfind from position 0 finds the word only at the start, so any line beginning with tip
        // fails.
        EXPECT_NE(line.rfind("tip", 0), 0u) << line;
    }
    // Faster in: the receive cell alone.
    const int sendWrites = toolkit.cells[kSendRateRow - 1].writes;
    const int receiveWrites = toolkit.cells[kReceiveRateRow - 1].writes;
    // At 1800 ms the counter is 11,000 and the sample of 800 ms holds 4,000: 7,000 bytes in one
    // second.
    TickAt(9 * 200, 8'000 + 3'000, 0);
    EXPECT_EQ(CellText(kReceiveRateRow), u"7.00 kB/s");
    EXPECT_EQ(toolkit.cells[kReceiveRateRow - 1].writes, receiveWrites + 1);
    EXPECT_EQ(toolkit.cells[kSendRateRow - 1].writes, sendWrites);
}

TEST_F(ExtrasTest, TheTotalsTipsGiveEveryInterfacesRateOneALine) {
    WindowOptions o = Remembering();
    o.ratesThisRun = true;
    StartWith(ThreeNics(), o);
    // At step k lo has moved k × 500 bytes both ways and eth0 k × 2,000 in and k × 20 out; eth1
    // stands still and is still listed, with 0.
    auto at = [&](std::int64_t ms, std::uint32_t k) {
        std::vector<fake::Row> rows = ThreeNics(k * 2'000, k * 20);
        rows[0].inOctets = rows[0].outOctets = k * 500;
        toolkit.milliseconds = ms;
        TickWith(rows);
    };
    // Same clock as the load, so no time has passed and there is no rate until the next call.
    at(0, 0);
    at(1'000, 1);
    EXPECT_EQ(toolkit.recvTip, u"lo: 500 B/s\neth0: 2.00 kB/s\neth1: 0 B/s");
    EXPECT_EQ(toolkit.sentTip, u"lo: 500 B/s\neth0: 20 B/s\neth1: 0 B/s");
    // The rates were on through the options, so this choice turns them off, and both tips must be
    // emptied with them.
    Choose(kShowRates);
    EXPECT_EQ(toolkit.recvTip, u"");
    EXPECT_EQ(toolkit.sentTip, u"");
}

// The tips' lines are kept from refresh to refresh and made again only where
// a rate changed: interfaces that come, go and are renamed must still show,
// each under its own name, and an unchanged tip is not written again.
TEST_F(ExtrasTest, TheTotalsTipsFollowInterfacesThatComeGoAndAreRenamed) {
    WindowOptions o = Remembering();
    o.ratesThisRun = true;
    StartWith(ThreeNics(), o);
    // The index is what makes an interface the same one from step to step; the name may change
    // under it, or return under another index.
    auto nic = [](std::uint32_t index, const char* descr, std::uint32_t in) {
        fake::Row r = Nic(index, descr);
        r.inOctets = in;
        return r;
    };
    // Counts the writes of the receive tip in the log, since its text alone would not show that
    // the same text was set again.
    auto tipWrites = [&] {
        return std::count(toolkit.log.begin(), toolkit.log.end(), "tip lblRecv");
    };
    // The steps build on each other, one second apart, so their order matters. At 2000 ms lo has
    // gone from 500 to 1,500 bytes, which gives 1.00 kB/s. At 4000 ms a lo with index 5 takes the
    // place of index 1 and must not inherit its samples, so it has no line yet.
    const struct {
        std::int64_t ms;
        std::vector<fake::Row> rows;
        const char16_t* recvTip;
    } steps[] = {
        {0, {nic(1, "lo", 0), nic(2, "eth0", 0), nic(3, "eth1", 0)}, u""},
        {1'000,
         {nic(1, "lo", 500), nic(2, "eth0", 2'000), nic(3, "eth1", 0)},
         u"lo: 500 B/s\neth0: 2.00 kB/s\neth1: 0 B/s"},
        // A new one has no rate before its second sample; a renamed one keeps its rate.
        {2'000,
         {nic(4, "wlan0", 1'000), nic(1, "lo", 1'500), nic(2, "eth0", 2'000),
          nic(3, "eth1 renamed", 0)},
         u"lo: 1.00 kB/s\neth0: 0 B/s\neth1 renamed: 0 B/s"},
        {3'000,
         {nic(4, "wlan0", 2'000), nic(1, "lo", 1'500), nic(3, "eth1 renamed", 0)},
         u"wlan0: 1.00 kB/s\nlo: 0 B/s\neth1 renamed: 0 B/s"},
        // Another interface at a place, with the rate the one before had there.
        {4'000,
         {nic(4, "wlan0", 3'000), nic(5, "lo", 0), nic(3, "eth1 renamed", 0)},
         u"wlan0: 1.00 kB/s\neth1 renamed: 0 B/s"},
    };
    for (const auto& step : steps) {
        toolkit.milliseconds = step.ms;
        TickWith(step.rows);
        EXPECT_EQ(toolkit.recvTip, step.recvTip) << step.ms;
    }
    const auto writes = tipWrites();
    toolkit.milliseconds = 4'200;
    TickWith(steps[4].rows);
    // The sample of 4000 ms is too young to measure from, so the one of 3000 ms is still used:
    // 1,000 bytes in 1.2 s are 833 a second. The new lo now has its second sample and gets a line.
    EXPECT_EQ(toolkit.recvTip, u"wlan0: 833 B/s\nlo: 0 B/s\neth1 renamed: 0 B/s");
    EXPECT_EQ(tipWrites(), writes + 1);
    Choose(kRatesInBits);
    // 833.3 × 8 = 6,667 bits. The tips are made again at once, in the new unit, without a refresh.
    EXPECT_EQ(toolkit.recvTip, u"wlan0: 6.67 kbit/s\nlo: 0 bit/s\neth1 renamed: 0 bit/s");
    EXPECT_EQ(toolkit.sentTip, u"wlan0: 0 bit/s\nlo: 0 bit/s\neth1 renamed: 0 bit/s");
    // Unchanged: not written again.
    toolkit.milliseconds = 4'400;
    TickWith(steps[4].rows);
    // The refresh before this still changes wlan0's rate, as its 1,000 bytes are now spread over
    // 1.4 s. The count is therefore taken after it, and the next refresh repeats clock and
    // counters so that every rate stays the same.
    const auto settled = tipWrites();
    toolkit.milliseconds = 4'400;
    TickWith(steps[4].rows);
    EXPECT_EQ(tipWrites(), settled);
}

TEST_F(ExtrasTest, EachItemOutlivesARestart) {
    {
        // Window, toolkit and source end with this block; only the settings store carries over to
        // the second start.
        fake::FakeToolkit first;
        auto served = std::make_shared<fake::FakeIfTableSource>();
        served->Serve(ThreeNics());
        frmInterfaces window(first, Seams{served, messageBox, nullptr}, nullptr, Remembering());
        first.Load(window);
        // The entry is chosen while the third item is still off, so the interface already shown
        // has to be stored without a new selection.
        first.UserChoosesEntry(2);
        for (int item : {kShowRates, kRatesInBits, kStartOnInterface}) {
            first.nextListMenuChoice = item;
            first.UserOpensListMenu();
        }
        first.ClickExit();
    }
    StartWith(ThreeNics(), Remembering());
    EXPECT_TRUE(form->RatesShown());
    EXPECT_TRUE(form->RatesInBits());
    EXPECT_TRUE(form->StartsOnInterface());
    EXPECT_EQ(toolkit.rowTexts.size(), static_cast<std::size_t>(kRowCount + 2));
    // Entry 2 is eth1, the one chosen in the first window, and not the default entry 0.
    EXPECT_EQ(toolkit.comboIndex, 2);
    EXPECT_EQ(CellText(1), u"eth1");
    // A choice made while it is on is remembered for the next start.
    toolkit.UserChoosesEntry(1);
    // Stored at the moment of the choice, before any exit.
    EXPECT_EQ(settings->Text(setting::kInterface), u"eth0");
    // Turned off, the next start is on entry 0 again.
    Choose(kStartOnInterface);
    EXPECT_EQ(settings->Flag(setting::kStartOnInterface), false);
    EXPECT_TRUE(warnings.empty());
}

// A remembered name that no longer fits is passed over in silence, unlike a name asked for through
// startInterface, which gives a warning.
TEST_F(ExtrasTest, ARememberedInterfaceThatIsGoneStartsOnEntryZeroWithoutAWord) {
    settings->SetFlag(setting::kStartOnInterface, true);
    settings->SetText(setting::kInterface, u"wlan9");
    StartWith(ThreeNics(), Remembering());
    EXPECT_EQ(toolkit.comboIndex, 0);
    EXPECT_EQ(CellText(1), u"lo");
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(messageBox->prompts.empty());
    // Start-up's own selection does not overwrite what was remembered.
    EXPECT_EQ(settings->Text(setting::kInterface), u"wlan9");
}

TEST_F(ExtrasTest, AnInterfaceAskedForByNameOverridesTheRememberedOne) {
    // The remembered eth0 would be entry 1, a result that none of the cases expects, so a store
    // that won over the request would be noticed.
    settings->SetFlag(setting::kStartOnInterface, true);
    settings->SetText(setting::kInterface, u"eth0");
    struct Case {
        const char* name;
        std::u16string asked;
        int entry;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"a name", u"eth1", 2, {}},
        {"a description", u"lo", 0, {}},
        {"unknown", u"ppp7", 0, {"no interface named 'ppp7'; showing the first one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::FakeToolkit kit;
        auto served = std::make_shared<fake::FakeIfTableSource>();
        served->Serve(ThreeNics());
        // The list is shared by all cases and is only appended to.
        warnings.clear();
        WindowOptions o = Remembering();
        o.startInterface = c.asked;
        frmInterfaces window(kit, Seams{served, messageBox, nullptr}, nullptr, o);
        kit.Load(window);
        EXPECT_EQ(kit.comboIndex, c.entry);
        EXPECT_EQ(warnings, c.warnings);
        // Asking for an interface holds for one start: the remembered name stays.
        EXPECT_EQ(settings->Text(setting::kInterface), u"eth0");
    }
}

TEST(RateText, ThreeSignificantDigitsInUnitsOfAThousand) {
    struct Case {
        double bytesPerSecond;
        bool bits;
        const char16_t* expected;
    };
    // Rounding comes before the choice of the unit: 999.6 rounds to 1000 and becomes 1.00 kB/s,
    // and 9,996 becomes 10.0 kB/s with one decimal less. Plain bytes have no decimals. The units
    // end at G, so 2.5e12 stays 2500 GB/s. For bits the factor 8 comes first: 125 bytes are 1.00
    // kbit/s. Negative values and NaN count as 0.
    const Case cases[] = {
        {0, false, u"0 B/s"},
        {0.4, false, u"0 B/s"},
        {999.4, false, u"999 B/s"},
        {999.6, false, u"1.00 kB/s"},
        {1'000, false, u"1.00 kB/s"},
        {1'234, false, u"1.23 kB/s"},
        {9'994, false, u"9.99 kB/s"},
        {9'996, false, u"10.0 kB/s"},
        {99'960, false, u"100 kB/s"},
        {999'499, false, u"999 kB/s"},
        {999'600, false, u"1.00 MB/s"},
        {1'048'576, false, u"1.05 MB/s"},
        {123'456'789, false, u"123 MB/s"},
        {4.29e9, false, u"4.29 GB/s"},
        {2.5e12, false, u"2500 GB/s"},
        {100, true, u"800 bit/s"},
        {125, true, u"1.00 kbit/s"},
        {125'000'000, true, u"1.00 Gbit/s"},
        {-5, false, u"0 B/s"},
        {std::nan(""), true, u"0 bit/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RateText(c.bytesPerSecond, c.bits, u'.'), c.expected) << c.bytesPerSecond;
    // The separator is one UTF-16 unit put in as given, and need not be ASCII.
    EXPECT_EQ(RateText(1'234, false, u','), u"1,23 kB/s");
    EXPECT_EQ(RateText(12'345, true, u'\u066B'), u"98\u066B8 kbit/s");
}

TEST(RateMeter, KeepsToTheLastSecondAndStartsAgainWhenTheClockGoesBack) {
    RateMeter meter;
    // Without samples there is no rate, which is not the same as a rate of 0.
    EXPECT_FALSE(meter.Current());
    meter.Add(0, 0, 0);
    meter.Add(0, 500, 0);
    EXPECT_FALSE(meter.Current());  // no time has passed
    // 10 kB/s for a second, then 1 kB/s: the rate is of the last second only.
    for (int i = 1; i <= 5; ++i) meter.Add(i * 200, i * 2'000u, 0);
    // Measured from the second sample at 0 ms, the one with 500: of two samples at the same time
    // the later counts. A sample exactly 1000 ms old still belongs to the span.
    EXPECT_DOUBLE_EQ(meter.Current()->received, 10'000.0 - 500.0);
    for (int i = 6; i <= 10; ++i) meter.Add(i * 200, 10'000u + (i - 5) * 200u, 0);
    // From 10,000 at 1000 ms to 11,000 at 2000 ms.
    EXPECT_DOUBLE_EQ(meter.Current()->received, 1'000.0);
    // The clock falls from 2000 to 100 ms. The older samples are dropped, so this one stands alone
    // and gives no rate; kept, they would yield a negative time.
    meter.Add(100, 0, 0);
    EXPECT_FALSE(meter.Current());
}

}  // namespace
}  // namespace qm::test
