#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakeIfTableSource.h"
#include "RunTool.h"

namespace {

using qm::fake::Row;
using qm::test::Result;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Tool : public ::testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const fs::path path =
            fs::temp_directory_path() /
            ("qm-iftable-" + std::to_string(qm::test::ProcessId()) + "-" + info->name());
        fs::remove_all(path);
        ASSERT_TRUE(fs::create_directories(path));
        dir = path.generic_string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Runs the tool with a fixed time zone and locale, plus extra environment.
    Result Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        env.insert(env.begin(), {"TZ=UTC", "LC_ALL=C"});
        return qm::test::RunProgram(QM_IFTABLE, args, env, dir);
    }

    std::string dir;
};

const std::string kTryHelp = "Try 'quillmere-iftable --help' for more information.\n";

const std::string kHeader =
    "InterfaceName\tInterfaceIndex\tInterfaceType\tSpeed\tAdapterAddress\tAdminStatus\t"
    "OperationalStatus\tLastChange\tOctetsReceived\tUnicastPacketsReceived\t"
    "MaximumTransmissionUnit\tNonunicastPacketsReceived\tDiscardedIncomingPackets\t"
    "IncomingErrors\tUnknownProtocolPackets\tOctetsSent\tUnicastPacketsSent\t"
    "NonunicastPacketsSent\tDiscardedOutgoingPackets\tOutgoingErrors\tOutputQueueLength\t"
    "InterfaceDescription\n";

// Byte E9 has no character in the C locale's ASCII; in Windows's western code
// page 1252 (Wine's under LC_ALL=C) it is e acute.
#ifdef _WIN32
const std::string kOddDescription = "\xC3\xA9t\xC3\xA9 x";
#else
const std::string kOddDescription = "\xEF\xBF\xBDt\xEF\xBF\xBD x";
#endif

std::vector<Row> SomeRows() {
    Row eth;
    eth.name = u"eth0";
    eth.index = 2;
    eth.type = 6;
    eth.mtu = 1500;
    eth.speed = 1000000000;
    eth.physAddr = {0x00, 0x0A, 0x95, 0x9D, 0x68, 0x16};
    eth.adminStatus = 1;
    eth.operStatus = 5;
    eth.lastChange = 12345;  // 123.45 s after up-time 0
    eth.inOctets = 4294967295u, eth.inUcastPkts = 11, eth.inNUcastPkts = 12, eth.inDiscards = 13,
    eth.inErrors = 14, eth.inUnknownProtos = 15;
    eth.outOctets = 21, eth.outUcastPkts = 22, eth.outNUcastPkts = 23, eth.outDiscards = 24,
    eth.outErrors = 25, eth.outQLen = 26;
    eth.descr = "eth0: Ethernet";

    Row lo;
    lo.name = u"lo";
    lo.index = 1;
    lo.type = 24;
    lo.mtu = 65536;
    lo.adminStatus = 2;
    lo.operStatus = 0;
    // Bytes but a length of 0: nothing shows. (An empty address vector would make
    // BuildImage copy from a null pointer.)
    lo.physAddr = {0, 0, 0, 0, 0, 0};
    lo.physAddrLen = 0;
    lo.descr = "lo: loopback";
    lo.descrLen = 2;

    Row odd;
    odd.name = u"caf\u00E9";
    odd.index = 9;
    odd.physAddr = {0xFF};
    odd.descr = "\xE9t\xE9\tx";
    return {eth, lo, odd};
}

TEST_F(Tool, PrintsASavedImageRowByRow) {
    const std::string image = Write("table.img", qm::fake::BuildImage(SomeRows()));
    const Result r = Run({"--image", image});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        kHeader +
            "eth0\t2\t6\t1000000000\t00-0A-95-9D-68-16\t1\t5\t25569.0014288\t4294967295\t11\t"
            "1500\t12\t13\t14\t15\t21\t22\t23\t24\t25\t26\teth0: Ethernet\n"
            "lo\t1\t24\t0\t\t2\t0\t25569\t0\t0\t65536\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\tlo\n"
            "caf\xC3\xA9\t9\t6\t0\tFF\t1\t5\t25569\t0\t0\t1500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t" +
            kOddDescription + "\n");
}

TEST_F(Tool, AnEmptyTablePrintsTheHeaderOnly) {
    const Result r = Run({"--image", Write("empty.img", qm::fake::BuildImage({}))});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, kHeader);
}

TEST_F(Tool, SavesTheImageTheSourceGave) {
    const auto bytes = qm::fake::BuildImage(SomeRows());
    const std::string saved = dir + "/saved.img";
    const Result r = Run({"--save", saved, "--image", Write("table.img", bytes)});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(Slurp(saved), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Run({"--image", saved}).out, r.out);
}

TEST_F(Tool, ExplainsItselfAndRefusesBadUsage) {
    const std::string image = Write("table.img", qm::fake::BuildImage(SomeRows()));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit;
        std::string err;
    } cases[] = {
        {"unknown option",
         {"--bogus"},
         2,
         "quillmere-iftable: unrecognized option '--bogus'\n" + kTryHelp},
        {"argument", {"extra"}, 2, "quillmere-iftable: extra operand 'extra'\n" + kTryHelp},
        {"image without file",
         {"--image"},
         2,
         "quillmere-iftable: option '--image' requires an argument\n" + kTryHelp},
        {"save without file",
         {"--image", image, "--save"},
         2,
         "quillmere-iftable: option '--save' requires an argument\n" + kTryHelp},
        {"value for an option without one",
         {"--help=me"},
         2,
         "quillmere-iftable: option '--help' doesn't allow an argument\n" + kTryHelp},
        {"bad option after a good one",
         {"--image", image, "-v"},
         2,
         "quillmere-iftable: unrecognized option '-v'\n" + kTryHelp},
        {"missing image",
         {"--image", dir + "/none.img"},
         1,
         "quillmere-iftable: cannot read " + dir + "/none.img\n"},
        {"unwritable save",
         {"--image", image, "--save", dir + "/no/such/dir.img"},
         1,
         "quillmere-iftable: cannot write " + dir + "/no/such/dir.img\n"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
    const Result help = Run({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: quillmere-iftable [--image FILE] [--save FILE]\n", 0), 0u);
    EXPECT_NE(help.out.find("--image FILE"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
    // --help and --version answer before anything is read, whatever follows them.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 {"--version", "--image", dir + "/none.img"},
                                                 {"--version", "--bogus"}}) {
        const Result version = Run(args);
        EXPECT_EQ(version.exit, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out.rfind(std::string("quillmere-iftable (Quillmere) ") + QM_VERSION +
                                        "\nCopyright (C) 2026 The Quillmere developers\n",
                                    0),
                  0u)
            << version.out;
    }
    EXPECT_EQ(Run({"--image", image, "--help"}).out, help.out);
}

TEST_F(Tool, TakesAnOptionsValueAfterAnEqualsSign) {
    const std::string image = Write("table.img", qm::fake::BuildImage(SomeRows()));
    const Result joined = Run({"--image=" + image, "--save=" + dir + "/copy.img"});
    EXPECT_EQ(joined.exit, 0) << joined.err;
    EXPECT_EQ(joined.out, Run({"--image", image}).out);
    EXPECT_EQ(Slurp(dir + "/copy.img"), Slurp(image));
}

#ifndef _WIN32
TEST_F(Tool, ReadsTheKernelTable) {
    const Result r = Run({});
    ASSERT_EQ(r.exit, 0) << r.err;
    ASSERT_EQ(r.out.rfind(kHeader, 0), 0u);
    // Loopback is index 1 in every network namespace.
    EXPECT_NE(r.out.find("\nlo\t1\t24\t"), std::string::npos) << r.out;
}

#ifdef QM_DENY_NETLINK
TEST_F(Tool, SaysSoWhenTheKernelTableCannotBeRead) {
    const Result r = Run({}, {std::string("LD_PRELOAD=") + QM_DENY_NETLINK});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Quillmere: IP Helper is not supported by this system.\n"
              "quillmere-iftable: cannot open netlink socket\n");
}
#endif
#endif

}  // namespace
