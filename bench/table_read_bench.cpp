// One table read through the reader against the bare kernel dumps it rests on.
// Runs in whatever network namespace the caller put it in.
#include <benchmark/benchmark.h>
#include <libmnl/libmnl.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CIpHelper.h"
#include "IfTableRow.h"
#include "LinuxPlatform.h"
#include "PosixPlatform.h"

namespace {

// The yardsticks: one dump, every answer received and walked, nothing kept.
class Dumper {
  public:
    Dumper() {
        m_nl = mnl_socket_open(NETLINK_ROUTE);
        if (m_nl == nullptr || mnl_socket_bind(m_nl, 0, MNL_SOCKET_AUTOPID) < 0) {
            std::fprintf(stderr, "cannot open netlink socket\n");
            std::exit(1);
        }
        m_portid = mnl_socket_get_portid(m_nl);
    }
    ~Dumper() { mnl_socket_close(m_nl); }

    int Stats() {
        nlmsghdr* nlh = mnl_nlmsg_put_header(m_buf.data());
        nlh->nlmsg_type = RTM_GETSTATS;
        nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        auto* ifsm =
            static_cast<if_stats_msg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(if_stats_msg)));
        ifsm->filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
        return Run(nlh);
    }

    int Links() {
        nlmsghdr* nlh = mnl_nlmsg_put_header(m_buf.data());
        nlh->nlmsg_type = RTM_GETLINK;
        nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)));
        ifi->ifi_family = AF_UNSPEC;
        return Run(nlh);
    }

  private:
    static int Count(const nlmsghdr*, void* data) {
        ++*static_cast<int*>(data);
        return MNL_CB_OK;
    }
    int Run(nlmsghdr* nlh) {
        nlh->nlmsg_seq = ++m_seq;
        mnl_socket_sendto(m_nl, nlh, nlh->nlmsg_len);
        int messages = 0;
        for (;;) {
            const ssize_t n = mnl_socket_recvfrom(m_nl, m_buf.data(), m_buf.size());
            if (n <= 0) break;
            if (mnl_cb_run(m_buf.data(), static_cast<std::size_t>(n), m_seq, m_portid, &Count,
                           &messages) <= MNL_CB_STOP)
                break;
        }
        return messages;
    }

    mnl_socket* m_nl = nullptr;
    unsigned m_portid = 0;
    unsigned m_seq = 0;
    std::vector<std::uint8_t> m_buf = std::vector<std::uint8_t>(64 * 1024);
};

// A clock a refresh period further on at every look: every read dumps afresh.
std::shared_ptr<qm::IIfTableSource> EveryReadFresh() {
    qm::lnx::SourceOptions options;
    options.clock = [t = std::chrono::steady_clock::now()]() mutable {
        return t += std::chrono::milliseconds(200);
    };
    return std::make_shared<qm::lnx::LinuxIfTableSource>(options);
}

void BM_CIpHelperRead(benchmark::State& state) {
    qm::CIpHelper helper(
        qm::Seams{EveryReadFresh(), qm::MakeStderrMessageBox(), qm::posix::MakeAnsiDecoder()});
    std::int32_t rows = helper.Interfaces()->Count();
    for (auto _ : state) {
        auto interfaces = helper.Interfaces();
        rows = interfaces->Count();
        benchmark::DoNotOptimize(interfaces);
    }
    state.counters["links"] = rows;
}
BENCHMARK(BM_CIpHelperRead);

// The window's two reads of one refresh, each refresh a period after the last,
// with what the window reads of them: the list's index and description of
// every interface from the first, the chosen record and the totals from the
// second.
void BM_RefreshReads(benchmark::State& state) {
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    qm::lnx::SourceOptions options;
    options.clock = [now] { return *now; };
    qm::CIpHelper helper(qm::Seams{std::make_shared<qm::lnx::LinuxIfTableSource>(options),
                                   qm::MakeStderrMessageBox(), qm::posix::MakeAnsiDecoder()});
    std::int32_t rows = 0;
    for (auto _ : state) {
        *now += std::chrono::milliseconds(200);
        {
            const auto listed = helper.Interfaces();
            rows = listed->Count();
            std::uint32_t indexes = 0;
            std::size_t described = 0;
            for (std::int32_t p = 1; p <= rows; ++p) {
                indexes += listed->InterfaceIndexAt(p);
                described += listed->InterfaceDescriptionAt(p).size();
            }
            benchmark::DoNotOptimize(indexes);
            benchmark::DoNotOptimize(described);
        }
        const auto shown = helper.Interfaces();
        if (shown->Count() > 0) benchmark::DoNotOptimize(shown->Item(1));
        benchmark::DoNotOptimize(helper.BytesReceived() + helper.BytesSent());
    }
    state.counters["links"] = rows;
}
BENCHMARK(BM_RefreshReads);

// The source alone: size query and fill, no records.
void BM_SourceRead(benchmark::State& state) {
    auto source = EveryReadFresh();
    std::vector<std::uint8_t> buf;
    std::uint32_t size = 0;
    for (auto _ : state) {
        source->GetIfTable(nullptr, &size, 0);
        buf.resize(size);
        benchmark::DoNotOptimize(source->GetIfTable(buf.data(), &size, 0));
    }
    state.counters["links"] = buf.size() / 860;
}
BENCHMARK(BM_SourceRead);

// The least a refresh can do, for comparison with BM_RefreshReads: one read
// of the source, a fresh dump, the totals summed straight from the image and
// only the chosen interface's row decoded.
void BM_LeastRefresh(benchmark::State& state) {
    auto source = EveryReadFresh();
    std::vector<std::uint8_t> image;
    qm::iftable::Row chosen;
    std::uint64_t received = 0, sent = 0;
    for (auto _ : state) {
        std::uint32_t size = 0;
        source->GetIfTable(nullptr, &size, 0);
        image.resize(size);
        source->GetIfTable(image.data(), &size, 0);
        const std::size_t rows = qm::iftable::RowsIn(image.data(), size);
        received = sent = 0;
        for (std::size_t i = 0; i < rows; ++i) {
            const std::uint8_t* row = qm::iftable::RowAt(image.data(), i);
            received += qm::iftable::ReadU32(row + qm::iftable::kInOctetsOffset);
            sent += qm::iftable::ReadU32(row + qm::iftable::kOutOctetsOffset);
        }
        if (rows > 0) qm::iftable::ReadRow(qm::iftable::RowAt(image.data(), 0), chosen);
        benchmark::DoNotOptimize(received);
        benchmark::DoNotOptimize(sent);
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["links"] = image.size() / qm::iftable::kRowSize;
}
BENCHMARK(BM_LeastRefresh);

void BM_GetStatsDump(benchmark::State& state) {
    Dumper d;
    int messages = d.Stats();
    for (auto _ : state) benchmark::DoNotOptimize(messages = d.Stats());
    state.counters["links"] = messages;
}
BENCHMARK(BM_GetStatsDump);

void BM_GetLinkDump(benchmark::State& state) {
    Dumper d;
    int messages = d.Links();
    for (auto _ : state) benchmark::DoNotOptimize(messages = d.Links());
    state.counters["links"] = messages;
}
BENCHMARK(BM_GetLinkDump);

}  // namespace

BENCHMARK_MAIN();
