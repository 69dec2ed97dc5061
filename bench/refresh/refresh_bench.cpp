// One refresh of the window on the recording toolkit: with an unchanged table,
// and with every counter changed on every tick.
#include <benchmark/benchmark.h>

#include "FakeIfTableSource.h"
#include "FakeToolkit.h"
#include "frmInterfaces.h"

namespace {

class SilentBox final : public qm::IMessageBox {
  public:
    void MsgBox(const std::u16string&, const std::u16string&) override {}
};

std::vector<qm::fake::Row> Table(std::uint32_t counter, std::size_t links = 4) {
    std::vector<qm::fake::Row> rows(links);
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        auto& r = rows[i];
        r.index = i + 1;
        const std::string digits = std::to_string(i);
        r.name = u"veth" + std::u16string(digits.begin(), digits.end());
        r.descr = "veth" + std::to_string(i) + ": veth";
        r.physAddr = {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(i)};
        r.speed = 10000000;
        for (std::uint32_t* c : {&r.inOctets, &r.inUcastPkts, &r.inNUcastPkts, &r.inDiscards,
                                 &r.inErrors, &r.inUnknownProtos, &r.outOctets, &r.outUcastPkts,
                                 &r.outNUcastPkts, &r.outDiscards, &r.outErrors, &r.outQLen})
            *c = counter;
    }
    return rows;
}

// The requests after the first that would have to touch the tray icon.
struct TrayChanges {
    std::size_t seen = 0;
    std::uint32_t icon = 0;
    std::string tip;
    long changes = 0;
    void Count(const qm::fake::FakeToolkit& toolkit) {
        for (; seen < toolkit.shellRequests.size(); ++seen) {
            const auto& r = toolkit.shellRequests[seen].record;
            if (seen > 0 && (r.hIcon != icon || r.Tip() != tip)) ++changes;
            icon = r.hIcon;
            tip = r.Tip();
        }
    }
};

void Refresh(benchmark::State& state, bool changing) {
    auto source = std::make_shared<qm::fake::FakeIfTableSource>();
    source->Serve(Table(1000));
    qm::fake::FakeToolkit toolkit;
    qm::frmInterfaces form(toolkit, qm::Seams{source, std::make_shared<SilentBox>(), nullptr});
    toolkit.Load(form);
    toolkit.Tick();
    // Two tables whose counters differ; serving them in turn changes every counter each read.
    std::vector<qm::fake::Answer> turns;
    for (std::uint32_t k = 0; k < 2; ++k)
        turns.push_back({.image = qm::fake::BuildImage(Table(2000 + k))});

    TrayChanges tray;
    tray.Count(toolkit);
    const int cellsBefore = toolkit.cellWrites;
    tray.changes = 0;
    long ticks = 0;
    for (auto _ : state) {
        if (changing) {
            // Both reads of one refresh see the same table; the next refresh sees the other.
            source->Serve(turns[static_cast<std::size_t>(ticks % 2)]);
        }
        toolkit.Tick();
        ++ticks;
        if (ticks % 1024 == 0) {
            tray.Count(toolkit);
            toolkit.log.clear();
        }
    }
    tray.Count(toolkit);
    state.counters["cells/refresh"] =
        static_cast<double>(toolkit.cellWrites - cellsBefore) / static_cast<double>(ticks);
    state.counters["tray changes/refresh"] =
        static_cast<double>(tray.changes) / static_cast<double>(ticks);
}

void BM_RefreshUnchanged(benchmark::State& state) {
    Refresh(state, false);
}
void BM_RefreshAllCountersChanged(benchmark::State& state) {
    Refresh(state, true);
}
BENCHMARK(BM_RefreshUnchanged);
BENCHMARK(BM_RefreshAllCountersChanged);

// A refresh of a large table whose chosen interface's counters move, with the
// rate rows and without: the rows' own cost is the difference.
void RefreshLarge(benchmark::State& state, bool rates) {
    const auto links = static_cast<std::size_t>(state.range(0));
    auto source = std::make_shared<qm::fake::FakeIfTableSource>();
    std::vector<qm::fake::Answer> turns;
    for (std::uint32_t k = 0; k < 2; ++k) {
        std::vector<qm::fake::Row> rows = Table(0, links);
        rows[0].inOctets = rows[0].outOctets = 1000 + k * 4096;
        turns.push_back({.image = qm::fake::BuildImage(rows)});
    }
    source->Serve(turns[0]);
    qm::fake::FakeToolkit toolkit;
    qm::WindowOptions options;
    options.ratesThisRun = rates;
    qm::frmInterfaces form(toolkit, qm::Seams{source, std::make_shared<SilentBox>(), nullptr},
                           nullptr, options);
    toolkit.Load(form);
    long ticks = 0;
    for (auto _ : state) {
        source->Serve(turns[static_cast<std::size_t>(ticks % 2)]);
        toolkit.milliseconds += 200;
        toolkit.Tick();
        if (++ticks % 1024 == 0) toolkit.log.clear();
    }
}
void BM_RefreshLarge(benchmark::State& state) {
    RefreshLarge(state, false);
}
void BM_RefreshLargeWithRates(benchmark::State& state) {
    RefreshLarge(state, true);
}
BENCHMARK(BM_RefreshLarge)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshLargeWithRates)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
