// quillmere-iftable's --json and --watch as scripts run them: the objects of a
// saved table, and the usage it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeIfTableSource.h"
#include "RunTool.h"
#include "TableRows.h"

namespace {

using qm::fake::Row;
using qm::test::Result;

// Gives the tests a folder of their own with a saved table in it. The program under test is a
// separate process, so the table has to reach it as a file, and its output comes back through
// files in the same folder.
class JsonAndWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = qm::test::MakeTestDir("qm-watch-");
        ASSERT_FALSE(dir.empty());
        image = dir + "/table.img";
        // The stream is a temporary: it is flushed and closed at the end of the statement, before
        // a test starts the program.
        const auto bytes = qm::fake::BuildImage(Rows());
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The first row carries the awkward values: control characters, quotes and a backslash in its
    // texts, and the largest 32-bit counter, which must not come out as -1. The second is nearly
    // empty, with an address of length 0. Index 2 stands before index 1, so the output shows that
    // table order is kept.
    static std::vector<Row> Rows() {
        Row eth = qm::test::GigabitEthernet(2, u"eth0\u0085", "eth0: \"quoted\" \\ and\ttab\x7f");
        // 12345 hundredths of a second are 123.45 s, or 0.0014288 of a day; that is the fraction
        // expected after 25569, the value that lo shows for 0.
        eth.lastChange = 12345;
        eth.inOctets = 4294967295u;
        eth.outOctets = 21;
        Row lo;
        lo.name = u"lo";
        lo.index = 1;
        lo.type = 24;
        lo.mtu = 65536;
        lo.physAddr = {0};
        lo.physAddrLen = 0;
        lo.descr = "lo";
        return {eth, lo};
    }

    // Time zone and locale are fixed so that the expected texts hold on any machine. A later run
    // overwrites the output files of an earlier one, but each Result holds its own copy.
    Result Run(std::vector<std::string> args) {
        return qm::test::RunProgram(QM_IFTABLE, args, {"TZ=UTC", "LC_ALL=C"}, dir);
    }

    std::string dir, image;
};

TEST_F(JsonAndWatch, JsonGivesOneObjectPerInterfaceWithEveryColumnNamed) {
    const Result r = Run({"--image", image, "--json"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    // A saved image has no 64-bit counters: none are claimed. Controls, DEL
    // and C1 controls too, are escaped.
    EXPECT_EQ(r.out,
              "{\"InterfaceName\":\"eth0\\u0085\",\"InterfaceIndex\":2,\"InterfaceType\":6,"
              "\"Speed\":1000000000,\"AdapterAddress\":\"00-0A-95-9D-68-16\",\"AdminStatus\":1,"
              "\"OperationalStatus\":5,\"LastChange\":25569.0014288,\"OctetsReceived\":4294967295,"
              "\"UnicastPacketsReceived\":0,\"MaximumTransmissionUnit\":1500,"
              "\"NonunicastPacketsReceived\":0,\"DiscardedIncomingPackets\":0,"
              "\"IncomingErrors\":0,\"UnknownProtocolPackets\":0,\"OctetsSent\":21,"
              "\"UnicastPacketsSent\":0,\"NonunicastPacketsSent\":0,"
              "\"DiscardedOutgoingPackets\":0,\"OutgoingErrors\":0,\"OutputQueueLength\":0,"
              "\"InterfaceDescription\":\"eth0: \\\"quoted\\\" \\\\ and\\u0009tab\\u007f\"}\n"
              "{\"InterfaceName\":\"lo\",\"InterfaceIndex\":1,\"InterfaceType\":24,\"Speed\":0,"
              "\"AdapterAddress\":\"\",\"AdminStatus\":1,\"OperationalStatus\":5,"
              "\"LastChange\":25569,\"OctetsReceived\":0,\"UnicastPacketsReceived\":0,"
              "\"MaximumTransmissionUnit\":65536,\"NonunicastPacketsReceived\":0,"
              "\"DiscardedIncomingPackets\":0,\"IncomingErrors\":0,\"UnknownProtocolPackets\":0,"
              "\"OctetsSent\":0,\"UnicastPacketsSent\":0,\"NonunicastPacketsSent\":0,"
              "\"DiscardedOutgoingPackets\":0,\"OutgoingErrors\":0,\"OutputQueueLength\":0,"
              "\"InterfaceDescription\":\"lo\"}\n");
    // Numbers do not follow the locale's decimal separator.
    const Result german = qm::test::RunProgram(QM_IFTABLE, {"--image", image, "--json"},
                                               {"TZ=UTC", "LC_ALL=de_DE.UTF-8"}, dir);
    // LastChange, 25569.0014288, is the number in which a decimal comma would show.
    EXPECT_EQ(german.out, r.out);
}

TEST_F(JsonAndWatch, BadWatchUsageIsRefusedWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // The interval may be left out after --watch, so a following --count is read as an option and
    // not as a bad interval. The test creates no x.img: the last case is about the clash of
    // options, not about the file.
    const Case cases[] = {
        {{"--watch", "0"}, "invalid interval '0' (from 0.1 to 86400 seconds)"},
        {{"--watch", "soon"}, "invalid interval 'soon' (from 0.1 to 86400 seconds)"},
        {{"--watch", "1e9"}, "invalid interval '1e9' (from 0.1 to 86400 seconds)"},
        {{"--watch", "--count", "0"}, "invalid count '0' (from 1 to 1000000000)"},
        {{"--watch", "--count"}, "option '--count' requires an argument"},
        {{"--watch=soon"}, "invalid interval 'soon' (from 0.1 to 86400 seconds)"},
        {{"--json=yes"}, "option '--json' doesn't allow an argument"},
        {{"--count", "3"}, "option '--count' goes with --watch"},
        {{"--watch", "--image", "x.img"},
         "--watch reads the system's table; it takes no --image or --save"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        // Scripts can tell a usage error by exit code 2 and an empty standard output.
        EXPECT_EQ(r.exit, 2) << c.problem;
        EXPECT_EQ(r.out, "") << c.problem;
        EXPECT_EQ(r.err, "quillmere-iftable: " + c.problem +
                             "\nTry 'quillmere-iftable --help' for more information.\n");
    }
    const Result help = Run({"--help"});
    EXPECT_NE(help.out.find("--watch [SECONDS]"), std::string::npos);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
}

// This reads the live table of the machine, so neither names nor rates are known beforehand; the
// test compares the reports with one another and needs at least one interface.
TEST_F(JsonAndWatch, WatchReportsEveryIntervalAndEndsAfterTheCount) {
    const Result r = Run({"--watch", "0.2", "--count", "3"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> lines;
    // Cuts the output at its newlines; text after the last newline would be left out.
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "InterfaceIndex\tInterfaceName\tReceiveBytesPerSecond\tSendBytesPerSecond");
    // Three reports of the same interfaces, in table order.
    ASSERT_EQ((lines.size() - 1) % 3, 0u) << r.out;
    const std::size_t n = (lines.size() - 1) / 3;
    ASSERT_GT(n, 0u);
    // Only the text before the second tab, index and name, is compared, because the rates may
    // differ between reports.
    for (std::size_t i = 1; i <= n; ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('\t', lines[i].find('\t') + 1)),
                  lines[i + n].substr(0, lines[i + n].find('\t', lines[i + n].find('\t') + 1)));
}

}  // namespace
