// Interfaces that come, go, change and get renamed many times a second, while
// the window refreshes every 200 ms against the real kernel.
#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "CIpHelper.h"
#include "EventBoundary.h"
#include "FakeToolkit.h"
#include "LinuxPlatform.h"
#include "PosixPlatform.h"
#include "TextCodec.h"
#include "frmInterfaces.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// Keeps the prompts instead of showing them, so the test can demand at the end that there were
// none.
class SilentBox final : public IMessageBox {
  public:
    void MsgBox(const std::u16string& prompt, const std::u16string&) override {
        shown.push_back(prompt);
    }
    std::vector<std::u16string> shown;
};

// Feeds `ip -force -batch -` one change at a time, for as long as it is told.
class Churner {
  public:
    explicit Churner(std::chrono::seconds length) : m_length(length) {}
    // Destroying a std::thread that is still joinable ends the program, so a test left early waits
    // here for the churn to run out.
    ~Churner() {
        if (m_thread.joinable()) m_thread.join();
    }
    void Start() {
        m_thread = std::thread([this] { Run(); });
    }
    void Join() { m_thread.join(); }
    bool Done() const { return m_done; }
    // Counts the commands written to ip, not those the kernel accepted.
    long operations() const { return m_operations; }

  private:
    // ip leaves batch mode on some errors even with -force (a master that is
    // gone): start it again.
    void Send(std::FILE*& ip, const std::string& command) {
        // Flushed each time, or the commands would sit in the buffer and reach the kernel in
        // bursts. When the write fails the command is dropped and not counted, and the new ip gets
        // the next one; ip is a reference so that Run goes on with the new pipe.
        if (ip != nullptr && std::fprintf(ip, "%s\n", command.c_str()) > 0 &&
            std::fflush(ip) == 0) {
            ++m_operations;
            return;
        }
        if (ip != nullptr) pclose(ip);
        ip = popen("ip -force -batch - >/dev/null 2>&1", "w");
    }

    void Run() {
        // Writing to an ip that has quit raises SIGPIPE, which would kill the whole test. Ignored,
        // it becomes a failed write that Send can handle.
        std::signal(SIGPIPE, SIG_IGN);
        std::FILE* ip = popen("ip -force -batch - >/dev/null 2>&1", "w");
        // A fixed seed repeats the same sequence of choices in each run, though not their timing
        // against the refreshes.
        std::mt19937 random(20261222);
        const auto end = std::chrono::steady_clock::now() + m_length;
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
            // Few names, used over and over: round 7 works on qca1, qcb1 and qbr1. Many commands
            // thus meet an interface that is already there or already gone, which -force lets ip
            // pass over.
            const std::string a = "qca" + std::to_string(round % 6);
            const std::string b = "qcb" + std::to_string(round % 6);
            const std::string br = "qbr" + std::to_string(round % 3);
            switch (random() % 7) {
                case 0:
                    Send(ip, "link add " + a + " type veth peer name " + b);
                    break;
                case 1:
                    Send(ip, "link add " + br + " type bridge");
                    break;
                case 2:
                    Send(ip, "link set " + a + " master " + br + " up");
                    break;
                case 3:
                    // Gives an MTU from 1280 to 9279.
                    Send(ip, "link set " + b + " mtu " + std::to_string(1280 + random() % 8000));
                    break;
                case 4:
                    Send(ip, "link set " + b + (random() % 2 ? " up" : " down"));
                    break;
                case 5:
                    // Taken down first, as a kernel may refuse to rename an interface that is up.
                    // The name goes from qca1 to qca1r and straight back, so a refresh may catch
                    // either one under the same index.
                    Send(ip, "link set " + a + " down");
                    Send(ip, "link set " + a + " name " + a + "r");
                    Send(ip, "link set " + a + "r name " + a);
                    break;
                default:
                    // Deleting one end of a veth pair takes its peer along, so two interfaces can
                    // vanish at once.
                    Send(ip, "link del " + (random() % 2 ? a : br));
                    break;
            }
            // At most 250 rounds a second, or some 5000 in 20 seconds; the test asks for more than
            // 1000 operations, which leaves room for a slow machine.
            std::this_thread::sleep_for(4ms);
        }
        // Waits until ip has worked through its remaining commands. Only then is m_done set, so
        // whoever sees it true finds no more changes coming from here.
        if (ip != nullptr) pclose(ip);
        m_done = true;
    }

    std::chrono::seconds m_length;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<long> m_operations{0};
};

std::u16string EntryName(const std::u16string& entry) {
    // An entry without a colon is returned whole, since find then gives npos.
    return entry.substr(0, entry.find(u':'));
}

std::vector<std::u16string> KernelNames() {
    std::vector<std::u16string> names;
    struct if_nameindex* list = if_nameindex();
    std::vector<std::pair<unsigned, std::string>> sorted;
    // The list ends with an entry of index 0. The names are copied into strings because the list
    // is freed before they are used.
    for (struct if_nameindex* i = list; i != nullptr && i->if_index != 0; ++i)
        sorted.emplace_back(i->if_index, i->if_name);
    if_freenameindex(list);
    // Sorted by interface index, the order in which the window's list is expected.
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [index, name] : sorted) names.push_back(ToU16(name));
    return names;
}

std::pair<std::uint32_t, std::uint32_t> TipTotals(const std::string& tip) {
    unsigned long received = 0, sent = 0;
    // A blank in the format matches any white space, line breaks included. A tip of another form
    // leaves both numbers at 0. The casts keep the low 32 bits, the width of the totals compared.
    std::sscanf(tip.c_str(), "Bytes received: %lu Bytes sent: %lu", &received, &sent);
    return {static_cast<std::uint32_t>(received), static_cast<std::uint32_t>(sent)};
}

// While the churn runs, each refresh must pass without an error and keep the first row in step
// with the chosen entry. Once it has stopped, the list and the totals must equal what the kernel
// says.
TEST(Churn, TheWindowFollowsTheKernelThroughout) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make its own network namespace";
    // Applies to this thread and to the threads and processes it starts from here on, so it comes
    // before the churner and each ip command. The machine's own interfaces are left alone.
    ASSERT_EQ(unshare(CLONE_NEWNET), 0) << "cannot make a network namespace";
    // No IPv6 chatter: the counters must stand still once the churn stops.
    for (const char* conf : {"all", "default"})
        std::ofstream(std::string("/proc/sys/net/ipv6/conf/") + conf + "/disable_ipv6") << "1";
    ASSERT_EQ(std::system("ip link set lo up && ip link add qca0 type veth peer name qcb0"), 0);

    ResetEventErrors();
    auto box = std::make_shared<SilentBox>();
    fake::FakeToolkit toolkit;
    // The program's source on a clock that moves one refresh per tick: the two
    // reads of each refresh share one snapshot however busy the machine is.
    auto now = std::chrono::steady_clock::now();
    lnx::SourceOptions options;
    options.speedsPerRead = lnx::kSpeedsPerRead;
    // Holds now by reference: moving that variable moves the source's clock.
    options.clock = [&now] { return now; };
    frmInterfaces form(toolkit, Seams{std::make_shared<lnx::LinuxIfTableSource>(options), box,
                                      posix::MakeAnsiDecoder()});
    toolkit.Load(form);

    Churner churner(std::chrono::seconds(20));
    churner.Start();
    std::mt19937 random(7);
    int ticks = 0, mismatches = 0;
    while (!churner.Done()) {
        // Real time passes for the churn and the source's clock moves by the same step, so each
        // pass counts as a new refresh.
        std::this_thread::sleep_for(200ms);
        now += 200ms;
        // Each fifth pass, from ticks 4 and 9 on, picks a random entry instead of ticking, so
        // choices meet a list that may be out of date.
        if (ticks % 5 == 4 && !toolkit.comboEntries.empty())
            toolkit.UserChoosesEntry(static_cast<int>(random() % toolkit.comboEntries.size()));
        else
            toolkit.Tick();
        ++ticks;
        EXPECT_EQ(LastEventError(), "") << "after tick " << ticks;
        // A negative index means that no entry is chosen, so there is no name to compare.
        if (toolkit.comboIndex >= 0) {
            const auto shownName = toolkit.ShownCells()[0];
            // Counted and printed rather than failed on the spot, so that one run shows every
            // mismatch with its tick.
            if (shownName != EntryName(toolkit.comboEntries[toolkit.comboIndex])) {
                ++mismatches;
                std::printf("tick %d: row 1 \"%s\" under entry %d \"%s\"\n", ticks,
                            ToUtf8(shownName).c_str(), toolkit.comboIndex,
                            ToUtf8(toolkit.comboEntries[toolkit.comboIndex]).c_str());
            }
        }
    }
    churner.Join();
    std::printf("churn: %ld operations, %d refreshes\n", churner.operations(), ticks);
    EXPECT_EQ(mismatches, 0) << "rows showed another interface than the list named";
    EXPECT_GT(churner.operations(), 1000);

    std::this_thread::sleep_for(300ms);
    now += 300ms;
    // One more refresh after the last change; the list seen during the churn may lag behind it.
    toolkit.Tick();
    std::vector<std::u16string> listed;
    for (const auto& entry : toolkit.comboEntries) listed.push_back(EntryName(entry));
    // Compares order as well as names.
    EXPECT_EQ(listed, KernelNames());

    // A second reader with a source of its own. Its totals can be compared with the tip because
    // the counters stand still by now.
    CIpHelper reading(Seams{lnx::MakeIfTableSource(), box, posix::MakeAnsiDecoder()});
    reading.Interfaces();
    ASSERT_FALSE(toolkit.shellRequests.empty());
    // The last request to the shell carries the tip of the latest refresh.
    const auto [received, sent] = TipTotals(toolkit.shellRequests.back().record.Tip());
    EXPECT_EQ(received, reading.BytesReceived());
    EXPECT_EQ(sent, reading.BytesSent());
    EXPECT_TRUE(box->shown.empty());
    EXPECT_FALSE(toolkit.unloaded);
}

}  // namespace
}  // namespace qm
