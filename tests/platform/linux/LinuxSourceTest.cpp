// The Linux source against the kernel, in network namespaces the tests make.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CIpHelper.h"
#include "Hardware.h"
#include "IfTableRow.h"
#include "LinkCache.h"
#include "LinuxPlatform.h"
#include "PosixPlatform.h"
#include "TextCodec.h"

namespace qm::lnx {
namespace {

using namespace iftable;

int Sh(const std::string& cmd) {
    return std::system(("{ " + cmd + "; } >/dev/null 2>&1").c_str());
}

std::string Capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A link as `ip -details -statistics -json link` describes it.
struct IpLink {
    std::uint32_t index = 0;
    std::string name, address, operstate;
    std::uint32_t mtu = 0;
    bool up = false, lowerUp = false;
};

std::vector<IpLink> IpLinks(const std::string& ns) {
    const std::string out =
        Capture("ip -n " + ns +
                " -details -statistics -json link | jq -r '.[] | [.ifindex, .ifname, .mtu, "
                "(.address // \"-\"), .operstate, (.flags | any(. == \"UP\")), "
                "(.flags | any(. == \"LOWER_UP\"))] | @tsv'");
    std::vector<IpLink> links;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        IpLink l;
        std::string up, lower;
        std::getline(f, line, '\t');
        l.index = static_cast<std::uint32_t>(std::stoul(line));
        std::getline(f, l.name, '\t');
        std::getline(f, line, '\t');
        l.mtu = static_cast<std::uint32_t>(std::stoul(line));
        std::getline(f, l.address, '\t');
        std::getline(f, l.operstate, '\t');
        std::getline(f, up, '\t');
        std::getline(f, lower, '\t');
        l.up = up == "true";
        l.lowerUp = lower == "true";
        links.push_back(l);
    }
    return links;
}

// ip's "aa:bb:..." as the reader writes it: "AA-BB-...".
std::u16string AsAdapterAddress(std::string mac) {
    for (char& c : mac) c = c == ':' ? '-' : static_cast<char>(std::toupper(c));
    return ToU16(mac);
}

std::string Text(const std::u16string& s) {
    return ToUtf8(UpToFirstNul(s));
}

// The kernel sets a link's operational state from a work queue that needs the
// rtnl lock; with other tests churning links it can take seconds.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Moves this thread into a namespace for as long as it lives.
class Inside {
  public:
    explicit Inside(const std::string& ns) {
        m_home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) close(fd);
    }
    ~Inside() {
        setns(m_home, CLONE_NEWNET);
        close(m_home);
    }
    bool ok = false;

  private:
    int m_home = -1;
};

// Two namespaces: "a", where the source runs, with lo, a veth end, a bridge,
// a tun and a tap device (up, no process behind them) and a second veth pair
// that stays down; "b" with the peer.
class LinuxSource : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to make network namespaces";
        if (Sh("command -v ip && command -v jq") != 0) GTEST_SKIP() << "needs ip and jq";
        const std::string id = std::to_string(getpid());
        a = "qm-lnx-" + id + "-a";
        b = "qm-lnx-" + id + "-b";
        ASSERT_EQ(Sh("ip netns add " + a), 0);
        made = true;
        ASSERT_EQ(Sh("ip netns add " + b), 0);
        // ip -n enters a namespace as ip netns exec does, making / a slave mount
        // first, which fails where / is no mount point (a chroot).
        if (const std::string why = Capture("ip -n " + a + " link set lo up 2>&1");
            why.find("--make-rslave") != std::string::npos)
            GTEST_SKIP() << "ip cannot enter a network namespace here (is / a mount point?): "
                         << why;
        const std::string batch =
            "ip -n " + a + " link set lo up && ip -n " + a +
            " link add va type veth peer name vb netns " + b + " && ip -n " + a +
            " link set va mtu 1400 up && ip -n " + a + " addr add 10.77.0.1/24 dev va && ip -n " +
            b + " link set vb up && ip -n " + b + " link set lo up && ip -n " + b +
            " addr add 10.77.0.2/24 dev vb && ip -n " + a + " link add br0 type bridge && ip -n " +
            a + " link set br0 up && ip -n " + a + " tuntap add mode tun name tn0 && ip -n " + a +
            " link set tn0 up && ip -n " + a + " tuntap add mode tap name tp0 && ip -n " + a +
            " link set tp0 up && ip -n " + a + " link add vc type veth peer name vd";
        ASSERT_EQ(Sh(batch), 0) << batch;
        // Carrier reaches operstate through the kernel's link watch, a little later.
        ASSERT_TRUE(WaitFor([&] {
            auto links = IpLinks(a);
            return std::any_of(links.begin(), links.end(), [](const IpLink& l) {
                return l.name == "va" && l.operstate == "UP";
            });
        }));
        inside = std::make_unique<Inside>(a);
        ASSERT_TRUE(inside->ok);
    }
    void TearDown() override {
        inside.reset();
        if (made) {
            Sh("ip netns del " + a);
            Sh("ip netns del " + b);
        }
    }

    // A refresh later: the source's counter snapshot is stale by then.
    std::shared_ptr<CInterfaces> Read(CIpHelper& helper) {
        now += std::chrono::milliseconds(200);
        return helper.Interfaces();
    }

    std::shared_ptr<CInterface> Named(const std::shared_ptr<CInterfaces>& c,
                                      const std::string& name) {
        for (const auto& r : *c)
            if (Text(r->InterfaceName()) == name) return r;
        return nullptr;
    }

    // A size query and its fill, a refresh after the last read.
    std::vector<std::uint8_t> Image(IIfTableSource& source) {
        now += std::chrono::milliseconds(200);
        std::uint32_t size = 0;
        EXPECT_EQ(source.GetIfTable(nullptr, &size, 0), kErrorInsufficientBuffer);
        std::vector<std::uint8_t> image(size);
        EXPECT_EQ(source.GetIfTable(image.data(), &size, 0), kNoError);
        return image;
    }

    std::string a, b;
    bool made = false;
    std::unique_ptr<Inside> inside;
    std::shared_ptr<LinuxIfTableSource> source = nullptr;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    // The test's clock, moved on by Read and Image.
    SourceOptions Options() {
        return SourceOptions{.eventBufferBytes = 0, .clock = [this] { return now; }};
    }
    CIpHelper Helper() {
        source = std::make_shared<LinuxIfTableSource>(Options());
        return CIpHelper(Seams{source, MakeStderrMessageBox(), posix::MakeAnsiDecoder()});
    }
};

TEST_F(LinuxSource, RowsMatchWhatIpSays) {
    CIpHelper helper = Helper();
    const auto records = Read(helper);
    const auto links = IpLinks(a);
    ASSERT_EQ(records->Count(), static_cast<std::int32_t>(links.size()));
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto r = records->Item(static_cast<std::int32_t>(i + 1));
        const IpLink& l = links[i];
        EXPECT_GT(r->InterfaceIndex(), previous) << "rows come in ascending index";
        previous = r->InterfaceIndex();
        EXPECT_EQ(r->InterfaceIndex(), l.index) << l.name;
        EXPECT_EQ(Text(r->InterfaceName()), l.name);
        EXPECT_EQ(r->MaximumTransmissionUnit(), l.mtu) << l.name;
        const bool noAddress = l.address == "-" || l.name == "lo";
        EXPECT_EQ(r->AdapterAddress(), noAddress ? u"" : AsAdapterAddress(l.address)) << l.name;
        EXPECT_EQ(r->AdminStatus(), l.up ? 1u : 2u) << l.name;
        std::uint32_t oper = 2;
        if (!l.up)
            oper = 0;
        else if (l.operstate == "UP" || (l.operstate == "UNKNOWN" && l.lowerUp))
            oper = 5;
        else if (l.operstate == "DORMANT")
            oper = 3;
        else if (l.operstate == "NOTPRESENT")
            oper = 1;
        EXPECT_EQ(r->OperationalStatus(), oper) << l.name << " " << l.operstate;
    }
    struct Expect {
        const char* name;
        std::uint32_t type, admin;
        int oper;  // -1: whatever ip says (a bridge without ports varies by kernel)
        const char* word;
    } expected[] = {
        {"lo", 24, 1, 5, "loopback"}, {"va", 6, 1, 5, "veth"}, {"br0", 6, 1, -1, "bridge"},
        {"tn0", 131, 1, 2, "tun"},    {"tp0", 6, 1, 2, "tap"}, {"vc", 6, 2, 0, "veth"},
    };
    for (const auto& e : expected) {
        const auto r = Named(records, e.name);
        ASSERT_TRUE(r) << e.name;
        EXPECT_EQ(r->InterfaceType(), e.type) << e.name;
        EXPECT_EQ(r->AdminStatus(), e.admin) << e.name;
        if (e.oper >= 0) {
            EXPECT_EQ(r->OperationalStatus(), static_cast<std::uint32_t>(e.oper)) << e.name;
        }
        const std::string descr = Text(r->InterfaceDescription());
        EXPECT_EQ(descr.rfind(std::string(e.name) + ": ", 0), 0u) << descr;
        EXPECT_NE(descr.find(e.word), std::string::npos) << descr;
        EXPECT_EQ(r->OutputQueueLength(), 0u) << e.name;
    }
    EXPECT_EQ(Text(Named(records, "lo")->InterfaceDescription()), "lo: loopback");
}

// Names of any bytes but NUL, through the kernel: the entry and the row show
// the same characters, and a name's direction stays inside its entry.
TEST_F(LinuxSource, ANameShowsTheSameCharactersInItsEntryAndItsRow) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    struct Case {
        const char* octal;  // for printf(1)
        std::u16string name, entry;
    } cases[] = {
        {"\\377\\376\\375", u"\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD\uFFFD: bridge"},
        {"q\\303", u"q\uFFFD", u"q\uFFFD: bridge"},
        {"q\\303z", u"q\uFFFDz", u"q\uFFFDz: bridge"},
        {"r\\342\\200\\256x", u"r\u202Ex", u"\u2068r\u202Ex\u2069: bridge"},
        {"d0", u"d0", u"d0: bridge"},
    };
    for (const auto& c : cases) {
        const std::string add =
            "ip -n " + a + " link add name \"$(printf '" + c.octal + "')\" type bridge";
        ASSERT_EQ(Sh(add), 0) << add;
    }
    CIpHelper helper = Helper();
    const auto records = Read(helper);
    for (const auto& c : cases) {
        std::shared_ptr<CInterface> found;
        for (const auto& r : *records)
            if (UpToFirstNul(std::u16string_view(r->InterfaceName())) == c.name) found = r;
        ASSERT_TRUE(found) << c.octal;
        EXPECT_EQ(UpToFirstNul(std::u16string_view(found->InterfaceDescription())), c.entry)
            << c.octal;
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST_F(LinuxSource, SpeedIsKnownOnlyWhileALinkCarriesTraffic) {
    CIpHelper helper = Helper();
    auto records = Read(helper);
    struct Expect {
        const char* name;
        std::uint32_t speed;
    } expected[] = {
        {"va", 4294967295u},             // veth says 10 Gb/s: beyond the 32-bit range
        {"vc", 0},                       // down; its driver still names 10 Gb/s
        {"tn0", 0},                      // up, no process: no carrier
        {"tp0", 0},          {"lo", 0},  // no ethtool answer
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(Named(records, e.name)) << e.name;
        EXPECT_EQ(Named(records, e.name)->Speed(), e.speed) << e.name;
    }
    const std::string sysfs =
        Capture("ip netns exec " + a + " cat /sys/class/net/va/speed 2>/dev/null");
    EXPECT_EQ(sysfs, "10000\n");

    // The speed follows the link down and up again.
    ASSERT_EQ(Sh("ip -n " + a + " link set va down"), 0);
    EXPECT_EQ(Named(Read(helper), "va")->Speed(), 0u);
    ASSERT_EQ(Sh("ip -n " + a + " link set va up"), 0);
    EXPECT_TRUE(WaitFor([&] { return Named(Read(helper), "va")->Speed() == 4294967295u; }));
}

// Told to ask one driver per read, the source asks lo's first, then va's.
TEST_F(LinuxSource, SpeedsComeAFewPerReadWhenTheSourceIsToldSo) {
    SourceOptions options = Options();
    options.speedsPerRead = 1;
    source = std::make_shared<LinuxIfTableSource>(options);
    CIpHelper helper(Seams{source, MakeStderrMessageBox(), posix::MakeAnsiDecoder()});
    EXPECT_EQ(Named(Read(helper), "va")->Speed(), 0u);
    EXPECT_EQ(Named(Read(helper), "va")->Speed(), 4294967295u);
    // A link that comes later waits its turn as well.
    ASSERT_EQ(Sh("ip -n " + a + " link set vc up && ip -n " + a + " link set vd up"), 0);
    ASSERT_TRUE(WaitFor([&] {
        auto links = IpLinks(a);
        return std::any_of(links.begin(), links.end(),
                           [](const IpLink& l) { return l.name == "vd" && l.operstate == "UP"; });
    }));
    auto known = [&] {
        const auto records = Read(helper);
        return (Named(records, "vc")->Speed() == 4294967295u) +
               (Named(records, "vd")->Speed() == 4294967295u);
    };
    EXPECT_EQ(known(), 1) << "one driver asked in the first read";
    int reads = 1;
    while (known() < 2 && reads < 6) ++reads;
    EXPECT_LT(reads, 6) << "both speeds known a few reads later";
}

// With many links waiting for their speeds, one ethtool dump answers them; the
// links it leaves out, and every link of a kernel without that family, are
// asked by ioctl: the table is the same either way, and is the ioctl's.
TEST_F(LinuxSource, SpeedsFromTheEthtoolDumpAreThoseOfTheIoctl) {
    std::string batch = "ip -n " + a + " link add if0 type ifb && ip -n " + a + " link set if0 up";
    constexpr int kPairs = 8;
    for (int i = 0; i < kPairs; ++i) {
        const std::string x = "qx" + std::to_string(i), y = "qy" + std::to_string(i);
        batch += " && ip -n " + a + " link add " + x + " type veth peer name " + y + " && ip -n " +
                 a + " link set " + x + " up && ip -n " + a + " link set " + y + " up";
    }
    ASSERT_EQ(Sh(batch), 0) << batch;
    ASSERT_TRUE(WaitFor([&] {
        const auto links = IpLinks(a);
        return std::count_if(links.begin(), links.end(), [](const IpLink& l) {
                   return l.name.starts_with("q") && l.operstate == "UP";
               }) == 2 * kPairs;
    }));
    // What the ioctl says of each link, asked here one by one.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    struct Known {
        const char* name;
        std::uint32_t speed;
    } known[] = {
        {"va", 4294967295u},   // veth: 10 Gb/s, beyond the 32-bit range
        {"qx3", 4294967295u},  // the same, listed by the dump
        {"if0", 0},            // up, its driver has no link modes
        {"br0", 0},            // up without ports, its speed unknown
        {"lo", 0},             // no link modes either
        {"tn0", 0},            // no carrier: not asked
    };
    struct Run {
        const char* name;
        const char* family;
        bool dumps;
    } runs[] = {{"one dump", "ethtool", true}, {"no such family", "qm-no-such-family", false}};
    for (const auto& run : runs) {
        SourceOptions options = Options();
        options.speedFamily = run.family;
        source = std::make_shared<LinuxIfTableSource>(options);
        CIpHelper helper(Seams{source, MakeStderrMessageBox(), posix::MakeAnsiDecoder()});
        const auto records = Read(helper);
        std::uint64_t carrying = 0;
        for (const auto& r : *records) {
            const std::string name = Text(r->InterfaceName());
            const bool up = r->OperationalStatus() == detail::kOperOperational;
            carrying += up;
            const std::uint32_t ioctl = up ? detail::SpeedBps(detail::AskSpeedMbps(fd, name)) : 0;
            EXPECT_EQ(r->Speed(), ioctl) << run.name << ": " << name;
        }
        for (const auto& n : known) {
            ASSERT_TRUE(Named(records, n.name)) << n.name;
            EXPECT_EQ(Named(records, n.name)->Speed(), n.speed) << run.name << ": " << n.name;
        }
        ASSERT_GE(carrying, detail::kSpeedDumpFrom);
        if (run.dumps) {
            EXPECT_EQ(source->SpeedDumps(), 1u);
            // lo and if0 at most: the dump leaves out drivers without link modes.
            EXPECT_LE(source->SpeedAsks(), 2u);
        } else {
            EXPECT_EQ(source->SpeedDumps(), 0u);
            EXPECT_EQ(source->SpeedAsks(), carrying);
        }
        // Speeds are asked when links come or change, not per read.
        const std::uint64_t asks = source->SpeedAsks();
        Read(helper);
        EXPECT_EQ(source->SpeedDumps(), run.dumps ? 1u : 0u) << run.name;
        EXPECT_EQ(source->SpeedAsks(), asks) << run.name;
    }
    close(fd);
}

TEST_F(LinuxSource, TrafficMovesTheCounters) {
    constexpr int kDatagrams = 64;
    constexpr std::size_t kPayload = 100;
    // IPv4 + UDP + Ethernet headers around each payload.
    constexpr std::uint32_t kWire = kPayload + 20 + 8 + 14;
    auto bound = [](const char* ip) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(40999);
        inet_pton(AF_INET, ip, &sa.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        timeval tv{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return fd;
    };
    const int here = bound("10.77.0.1");
    int there = -1;
    {
        Inside inB(b);
        ASSERT_TRUE(inB.ok);
        there = bound("10.77.0.2");
    }
    auto send = [](int from, const char* to, int count) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(40999);
        inet_pton(AF_INET, to, &sa.sin_addr);
        const std::string payload(kPayload, 'q');
        for (int i = 0; i < count; ++i)
            sendto(from, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&sa),
                   sizeof sa);
    };
    auto receive = [](int fd, int count) {
        char buf[2048];
        int got = 0;
        while (got < count && recv(fd, buf, sizeof buf, 0) > 0) ++got;
        return got;
    };
    // One round trip first, so neighbour discovery is done before counting.
    send(there, "10.77.0.1", 1);
    ASSERT_EQ(receive(here, 1), 1);
    send(here, "10.77.0.2", 1);
    ASSERT_EQ(receive(there, 1), 1);

    CIpHelper helper = Helper();
    const auto before = Named(Read(helper), "va");
    send(there, "10.77.0.1", kDatagrams);
    send(here, "10.77.0.2", kDatagrams);
    EXPECT_EQ(receive(here, kDatagrams), kDatagrams);
    EXPECT_EQ(receive(there, kDatagrams), kDatagrams);
    const auto after = Named(Read(helper), "va");
    close(here);
    close(there);

    EXPECT_GE(after->OctetsReceived() - before->OctetsReceived(), kDatagrams * kWire);
    EXPECT_GE(after->UnicastPacketsReceived() - before->UnicastPacketsReceived(),
              std::uint32_t{kDatagrams});
    EXPECT_GE(after->OctetsSent() - before->OctetsSent(), kDatagrams * kWire);
    EXPECT_GE(after->UnicastPacketsSent() - before->UnicastPacketsSent(),
              std::uint32_t{kDatagrams});
    EXPECT_GE(helper.BytesReceived(), after->OctetsReceived());
}

// The two reads of one refresh come within a millisecond: they share one
// counter dump, while the next refresh, 200 ms on, sees the counters move.
TEST_F(LinuxSource, ReadsWithinAMomentShareOneCounterDump) {
    constexpr int kDatagrams = 10;
    constexpr std::size_t kPayload = 100;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(40998);
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    auto sendSome = [&] {
        const std::string payload(kPayload, 'q');
        for (int i = 0; i < kDatagrams; ++i)
            sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&sa),
                   sizeof sa);
    };
    CIpHelper helper = Helper();
    auto loSent = [&] { return Named(helper.Interfaces(), "lo")->OctetsSent(); };

    const std::uint32_t first = loSent();
    EXPECT_EQ(source->StatsDumps(), 1u);
    sendSome();
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(loSent(), first) << "the second read answers from the first one's dump";
    EXPECT_EQ(source->StatsDumps(), 1u);

    now += std::chrono::milliseconds(200);
    const std::uint32_t next = loSent();
    EXPECT_GE(next - first, kDatagrams * kPayload);
    EXPECT_EQ(source->StatsDumps(), 2u);
    now += std::chrono::milliseconds(200);
    sendSome();
    EXPECT_GE(loSent() - next, kDatagrams * kPayload);
    EXPECT_EQ(source->StatsDumps(), 3u);

    // A link that changed within the moment waits for the next refresh, so
    // both reads of one refresh see the same table.
    ASSERT_EQ(Sh("ip -n " + a + " link set br0 down"), 0);
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(Named(helper.Interfaces(), "br0")->AdminStatus(), 1u);
    EXPECT_EQ(source->StatsDumps(), 3u);
    now += std::chrono::milliseconds(200);
    EXPECT_EQ(Named(helper.Interfaces(), "br0")->AdminStatus(), 2u);
    EXPECT_EQ(source->StatsDumps(), 4u);
    close(fd);
}

// Names, states and addresses are kept between reads; every change must show
// in the very next read all the same.
TEST_F(LinuxSource, TheNextReadSeesEveryChange) {
    CIpHelper helper = Helper();
    auto records = Read(helper);
    ASSERT_TRUE(Named(records, "br0"));
    EXPECT_EQ(source->FullDumps(), 1u);

    struct Step {
        const char* name;
        std::string command;
        std::function<void(const std::shared_ptr<CInterfaces>&)> check;
    } steps[] = {
        {"mtu", "link set va mtu 1300",
         [&](const auto& c) { EXPECT_EQ(Named(c, "va")->MaximumTransmissionUnit(), 1300u); }},
        {"address", "link set br0 address 02:11:22:33:44:55",
         [&](const auto& c) {
             EXPECT_EQ(Named(c, "br0")->AdapterAddress(), u"02-11-22-33-44-55");
         }},
        {"down", "link set br0 down",
         [&](const auto& c) {
             EXPECT_EQ(Named(c, "br0")->AdminStatus(), 2u);
             EXPECT_EQ(Named(c, "br0")->OperationalStatus(), 0u);
         }},
        {"up", "link set vc up",
         [&](const auto& c) { EXPECT_EQ(Named(c, "vc")->AdminStatus(), 1u); }},
        {"name", "link set vd name vz",
         [&](const auto& c) {
             EXPECT_FALSE(Named(c, "vd"));
             ASSERT_TRUE(Named(c, "vz"));
             EXPECT_EQ(Text(Named(c, "vz")->InterfaceDescription()).rfind("vz: ", 0), 0u);
         }},
        {"comes", "link add vn type veth peer name vm",
         [&](const auto& c) {
             EXPECT_TRUE(Named(c, "vn"));
             EXPECT_TRUE(Named(c, "vm"));
         }},
        {"goes", "link del vn",
         [&](const auto& c) {
             EXPECT_FALSE(Named(c, "vn"));
             EXPECT_FALSE(Named(c, "vm"));
         }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(Sh("ip -n " + a + " " + s.command), 0) << s.command;
        records = Read(helper);
        s.check(records);
        EXPECT_EQ(records->Count(), static_cast<std::int32_t>(IpLinks(a).size()));
    }
    // Notifications carried all of it: no second full dump.
    EXPECT_EQ(source->FullDumps(), 1u);
}

TEST_F(LinuxSource, LastChangeIsZeroUntilTheSourceSawAChange) {
    LinuxIfTableSource s(Options());
    auto lastChange = [&](const std::vector<std::uint8_t>& image, const char16_t* name) {
        for (std::size_t i = 0; i < RowsIn(image.data(), image.size()); ++i) {
            const Row row = ReadRow(RowAt(image.data(), i));
            if (UpToFirstNul(row.name) == name) return row.lastChange;
        }
        ADD_FAILURE() << "no row " << ToUtf8(name);
        return 0u;
    };
    const auto first = Image(s);
    EXPECT_EQ(lastChange(first, u"br0"), 0u);
    ASSERT_EQ(Sh("ip -n " + a + " link set br0 down"), 0);
    const auto second = Image(s);
    EXPECT_NE(lastChange(second, u"br0"), 0u);
    EXPECT_EQ(lastChange(second, u"lo"), 0u);
    EXPECT_EQ(lastChange(second, u"va"), 0u);
}

TEST_F(LinuxSource, AnswersTheSizeForANullOrTooSmallBuffer) {
    LinuxIfTableSource s;
    const std::uint32_t need = static_cast<std::uint32_t>(ImageSize(IpLinks(a).size()));
    std::uint32_t size = 0;
    EXPECT_EQ(s.GetIfTable(nullptr, &size, 0), kErrorInsufficientBuffer);
    EXPECT_EQ(size, need);
    std::vector<std::uint8_t> buf(need, 0xEE);
    size = need - 1;
    EXPECT_EQ(s.GetIfTable(buf.data(), &size, 0), kErrorInsufficientBuffer);
    EXPECT_EQ(size, need);
    EXPECT_EQ(buf[0], 0xEE) << "a too small buffer is left alone";
    EXPECT_EQ(s.GetIfTable(buf.data(), &size, 0), kNoError);
    EXPECT_EQ(size, need);
    EXPECT_EQ(ReadU32(buf.data()), IpLinks(a).size());
    EXPECT_EQ(s.GetIfTable(nullptr, nullptr, 0), 87u);
    EXPECT_TRUE(s.LastError().empty());
}

// A fill with no size query before it reads the kernel itself.
TEST_F(LinuxSource, AFillAloneIsComplete) {
    LinuxIfTableSource s(Options());
    std::vector<std::uint8_t> buf(ImageSize(64));
    std::uint32_t size = static_cast<std::uint32_t>(buf.size());
    ASSERT_EQ(s.GetIfTable(buf.data(), &size, 0), kNoError);
    EXPECT_EQ(size, ImageSize(IpLinks(a).size()));
    ASSERT_EQ(Sh("ip -n " + a + " link set va mtu 1280"), 0);
    now += std::chrono::milliseconds(200);
    size = static_cast<std::uint32_t>(buf.size());
    ASSERT_EQ(s.GetIfTable(buf.data(), &size, 0), kNoError);
    bool found = false;
    for (std::size_t i = 0; i < RowsIn(buf.data(), size); ++i) {
        const Row row = ReadRow(RowAt(buf.data(), i));
        if (UpToFirstNul(row.name) == u"va") {
            found = true;
            EXPECT_EQ(row.mtu, 1280u);
        }
    }
    EXPECT_TRUE(found);
}

// Notifications lost to a full socket buffer (ENOBUFS) are made good with a
// full dump, so no change is missed.
TEST_F(LinuxSource, LostNotificationsBringAFullDump) {
    constexpr int kPairs = 40;
    std::string batch;
    for (int i = 0; i < kPairs; ++i)
        batch += "link add qx" + std::to_string(i) + " type veth peer name qy" + std::to_string(i) +
                 "\n";
    const std::string file = "/tmp/qm-lnx-" + std::to_string(getpid()) + ".batch";
    auto runBatch = [&](const std::string& text) {
        FILE* f = std::fopen(file.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        const int rc = Sh("ip -n " + a + " -batch " + file);
        std::remove(file.c_str());
        return rc;
    };
    ASSERT_EQ(runBatch(batch), 0);

    SourceOptions options = Options();
    options.eventBufferBytes = 1;
    LinuxIfTableSource small(options);
    CIpHelper helper(Seams{std::shared_ptr<IIfTableSource>(&small, [](auto*) {}),
                           MakeStderrMessageBox(), posix::MakeAnsiDecoder()});
    ASSERT_EQ(Read(helper)->Count(), static_cast<std::int32_t>(IpLinks(a).size()));
    EXPECT_EQ(small.FullDumps(), 1u);

    std::string mtus;
    for (int i = 0; i < kPairs; ++i) mtus += "link set qx" + std::to_string(i) + " mtu 1280\n";
    ASSERT_EQ(runBatch(mtus), 0);
    const auto records = Read(helper);
    EXPECT_EQ(small.FullDumps(), 2u);
    for (int i = 0; i < kPairs; ++i) {
        const auto r = Named(records, "qx" + std::to_string(i));
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->MaximumTransmissionUnit(), 1280u) << i;
    }
}

// A dump that links change under is flagged as interrupted by the kernel; on a
// busy host that may be every dump for a while. Each read must still answer,
// with every link that stayed.
TEST_F(LinuxSource, ReadsWhileLinksComeAnswerWithEveryLinkThatStayed) {
    constexpr int kStaying = 300;
    constexpr int kComing = 1200;
    auto pairs = [](const std::string& a, const std::string& b, int n) {
        std::string batch;
        for (int i = 0; i < n; ++i)
            batch += "link add " + a + std::to_string(i) + " type veth peer name " + b +
                     std::to_string(i) + "\n";
        return batch;
    };
    const std::string file = "/tmp/qm-lnx-" + std::to_string(getpid()) + ".batch";
    auto write = [&](const std::string& text) {
        FILE* f = std::fopen(file.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    write(pairs("qs", "qt", kStaying));
    ASSERT_EQ(Sh("ip -n " + a + " -batch " + file), 0);
    const std::size_t stayed = IpLinks(a).size();

    LinuxIfTableSource source(Options());
    auto read = [&](std::size_t& kept) {
        now += std::chrono::milliseconds(200);
        std::uint32_t size = 0;
        std::uint32_t rc = source.GetIfTable(nullptr, &size, 0);
        std::vector<std::uint8_t> image(size);
        if (rc == kErrorInsufficientBuffer) rc = source.GetIfTable(image.data(), &size, 0);
        kept = 0;
        for (std::size_t i = 0; rc == kNoError && i < RowsIn(image.data(), size); ++i) {
            const std::string name = Text(ReadRow(RowAt(image.data(), i)).name);
            kept += name.rfind("qc", 0) != 0 && name.rfind("qd", 0) != 0;
        }
        return rc;
    };
    std::size_t kept = 0;
    ASSERT_EQ(read(kept), kNoError);
    ASSERT_EQ(kept, stayed);

    // Links that keep coming while the reads go on, bounded by their number.
    write(pairs("qc", "qd", kComing));
    std::atomic<bool> done{false};
    std::thread coming([&] {
        Sh("ip -n " + a + " -batch " + file);
        done = true;
    });
    int reads = 0, failed = 0, short_ = 0;
    while (!done) {
        const std::uint32_t rc = read(kept);
        ++reads;
        if (rc != kNoError) {
            ++failed;
            std::printf("read %d: %u, %s\n", reads, rc, source.LastError().c_str());
        } else if (kept != stayed) {
            ++short_;
            std::printf("read %d: %zu of the %zu links that stayed\n", reads, kept, stayed);
        }
    }
    coming.join();
    std::remove(file.c_str());
    std::printf("%d reads while %d pairs came\n", reads, kComing);
    EXPECT_GT(reads, 1);
    EXPECT_EQ(failed, 0) << "reads that failed";
    EXPECT_EQ(short_, 0) << "reads that lost a link that stayed";
}

}  // namespace
}  // namespace qm::lnx
