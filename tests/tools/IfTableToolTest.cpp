/*
 * Runs the command-line tool on table images made by the tests and checks its exit status,
 * standard output and standard error to the letter. The fixture gives each test a folder; Write
 * puts an image there, Run starts the tool with a fixed time zone and locale, and Slurp reads back
 * what it saved. One test skips the process and feeds ReadImage from memory, to control what
 * changes between sizing and reading. Outside Windows, others read the kernel's own table, some
 * with a preloaded library that makes netlink calls or file reads misbehave.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakeIfTableSource.h"
#include "IfTableLayout.h"
#include "ImageFile.h"
#include "RunTool.h"
#include "TableRows.h"

namespace {

using qm::fake::Row;
using qm::test::Result;

// A file that cannot be opened reads as empty, just like one of zero length, so a comparison with
// non-empty text also proves that the file exists.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder for each test. The tool's captured output lands there too, as the files stdout
// and stderr, which the folder listings further down have to include.
class Tool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = qm::test::MakeTestDir("qm-iftable-");
        // A fatal failure here makes GoogleTest skip the test's body, so no test writes to paths
        // under an empty folder name.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        // An existing file of that name is replaced. The stream is a temporary, closed at the end
        // of this statement, so the bytes are in the file before a tool run can open it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Runs the tool with a fixed time zone and locale, plus extra environment.
    Result Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        // The fixed settings go first and a test's own follow. Without them the numbers' format,
        // the time shown and the decoding of odd bytes could vary with the machine.
        env.insert(env.begin(), {"TZ=UTC", "LC_ALL=C"});
        return qm::test::RunProgram(QM_IFTABLE, args, env, dir);
    }

    std::string dir;
};

const std::string kTryHelp = "Try 'quillmere-iftable --help' for more information.\n";

// The 22 column names in printing order. MaximumTransmissionUnit stands between the unicast and
// non-unicast counts received, so the order must be taken from here and not from a tidier
// grouping.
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
// EF BF BD is U+FFFD, the replacement character, once for each byte that cannot be decoded. The
// tab of the source text has become a blank, as a tab would start another column.
const std::string kOddDescription = "\xEF\xBF\xBDt\xEF\xBF\xBD x";
#endif

// Three rows that cover the edges of the format: large numbers and a full address, a row of mostly
// zeros with its lengths cut, and texts outside ASCII. Tests that need a smaller image use the
// first one or two.
std::vector<Row> SomeRows() {
    Row eth = qm::test::GigabitEthernet(2, u"eth0", "eth0: Ethernet");
    eth.lastChange = 12345;  // 123.45 s after up-time 0
    // Incoming counters run from 10 and outgoing ones from 21, each with its own value, so two
    // swapped columns would show in the expected line.
    qm::test::CountUp(eth, 10, 21);
    // The largest 32-bit value; printed as a signed number it would come out as -1.
    eth.inOctets = 4294967295u;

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
    // Shorter than the text on purpose: the row's length decides, so only "lo" may be printed and
    // not the rest.
    lo.descrLen = 2;

    // Fields not set here keep Row's defaults, which the expected line shows as type 6, MTU 1500
    // and states 1 and 5.
    Row odd;
    odd.name = u"caf\u00E9";
    odd.index = 9;
    odd.physAddr = {0xFF};
    // A hex escape runs on as long as hex digits follow; it ends here because "t" is none.
    odd.descr = "\xE9t\xE9\tx";
    return {eth, lo, odd};
}

TEST_F(Tool, PrintsASavedImageRowByRow) {
    const std::string image = Write("table.img", qm::fake::BuildImage(SomeRows()));
    const Result r = Run({"--image", image});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    // The last change is in days: 12345 hundredths are 123.45 s, or 0.0014288 of a day, added to
    // 25569, the day number of 1970-01-01. A change of 0 therefore prints as plain 25569, with no
    // decimals.
    EXPECT_EQ(
        r.out,
        kHeader +
            "eth0\t2\t6\t1000000000\t00-0A-95-9D-68-16\t1\t5\t25569.0014288\t4294967295\t11\t"
            "1500\t12\t13\t14\t15\t21\t22\t23\t24\t25\t26\teth0: Ethernet\n"
            "lo\t1\t24\t0\t\t2\t0\t25569\t0\t0\t65536\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\tlo\n"
            "caf\xC3\xA9\t9\t6\t0\tFF\t1\t5\t25569\t0\t0\t1500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t" +
            kOddDescription + "\n");
}

// No rows is a valid table, not an error: the exit status stays 0.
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
    // The saved copy has to serve as input again and give the same text.
    EXPECT_EQ(Run({"--image", saved}).out, r.out);
}

TEST_F(Tool, ExplainsItselfAndRefusesBadUsage) {
    const std::string image = Write("table.img", qm::fake::BuildImage(SomeRows()));
    // Exit 2 stands for a command line that makes no sense, with a pointer to --help; exit 1 for a
    // sound command whose file could not be read or written, without that pointer.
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
    // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
    // output begins with this line.
    EXPECT_EQ(help.out.rfind("Usage: quillmere-iftable [--image FILE] [--save FILE]\n", 0), 0u);
    EXPECT_NE(help.out.find("--image FILE"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
    // --help and --version answer before anything is read, whatever follows them.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 {"--version", "--image", dir + "/none.img"},
                                                 {"--version", "--bogus"}}) {
        // The missing image and the unknown option after --version would each fail on their own,
        // so success proves that they were not acted on.
        const Result version = Run(args);
        EXPECT_EQ(version.exit, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out.rfind(std::string("quillmere-iftable (Quillmere) ") + QM_VERSION +
                                        "\nCopyright (C) 2026 The Quillmere developers\n",
                                    0),
                  0u)
            << version.out;
    }
    // Here --help comes after a good image, and the table must still not be printed.
    EXPECT_EQ(Run({"--image", image, "--help"}).out, help.out);
}

TEST_F(Tool, TakesAnOptionsValueAfterAnEqualsSign) {
    const std::string image = Write("table.img", qm::fake::BuildImage(SomeRows()));
    // Only the text after the first equals sign is the value, so the paths must arrive without it.
    const Result joined = Run({"--image=" + image, "--save=" + dir + "/copy.img"});
    EXPECT_EQ(joined.exit, 0) << joined.err;
    EXPECT_EQ(joined.out, Run({"--image", image}).out);
    EXPECT_EQ(Slurp(dir + "/copy.img"), Slurp(image));
}

// Every image that is not whole, and every file that is no image, gets one
// line that says what is wrong and exit 1, and nothing on standard output.
TEST_F(Tool, RefusesEveryMalformedImageWithOneLineThatSaysWhy) {
    namespace fs = std::filesystem;
    const auto rows = SomeRows();
    // 4 bytes of count and two rows of 860 bytes: 1724 bytes in all. The cases below cut, lengthen
    // or relabel this image.
    const auto two = qm::fake::BuildImage({rows[0], rows[1]});
    // n must not exceed the image's size, as the range is taken unchecked.
    auto bytes = [](const std::vector<std::uint8_t>& image, std::size_t n) {
        return std::vector<std::uint8_t>(image.begin(), image.begin() + n);
    };
    // Works on a copy and changes the count alone, so the announced number disagrees with the rows
    // that are there.
    auto counted = [&two](std::uint32_t count) {
        auto image = two;
        qm::iftable::WriteCount(image.data(), count);
        return image;
    };
    // Takes its image by value, so the shared one stays intact for the cases that follow.
    auto more = [](std::vector<std::uint8_t> image, std::size_t n) {
        image.insert(image.end(), n, 0x41);
        return image;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // The wording is part of the check, singular and plural included. With 1364 bytes, 500
        // remain after the count and one whole row, hence "row 2 cut short, 500 of 860 bytes".
        std::string problem;
    } cases[] = {
        {"zero-length", {}, "empty file"},
        {"three bytes", {2, 0, 0}, "3 bytes, too short for the row count"},
        {"one byte", {1}, "1 byte, too short for the row count"},
        {"a count with no rows", bytes(two, 4), "2 rows announced, 0 present"},
        {"a row missing", bytes(two, 4 + 860), "2 rows announced, 1 present"},
        {"a row cut short", bytes(two, 4 + 860 + 500), "row 2 cut short, 500 of 860 bytes"},
        {"the first row cut short", bytes(qm::fake::BuildImage({rows[0]}), 5),
         "row 1 cut short, 1 of 860 bytes"},
        {"a count of 1000 over two rows", counted(1000), "1000 rows announced, 2 present"},
        {"a count of 0xFFFFFFFF over two rows", counted(0xFFFFFFFFu),
         "4294967295 rows announced, 2 present"},
        {"trailing bytes", more(two, 7), "2 rows announced, 7 bytes after them"},
        {"a trailing byte after one row", more(qm::fake::BuildImage({rows[0]}), 1),
         "1 row announced, 1 byte after it"},
        {"trailing bytes after no rows", more(qm::fake::BuildImage({}), 3),
         "0 rows announced, 3 bytes after the count"},
        {"a count of 1 over two rows", counted(1), "1 row announced, 860 bytes after it"},
    };
    for (const auto& c : cases) {
        const std::string file = Write("t.bin", c.bytes);
        const Result r = Run({"--image", file});
        EXPECT_EQ(r.exit, 1) << c.name;
        // Nothing may be printed before the whole image has been checked, or a script could take a
        // partial table for a good one.
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "quillmere-iftable: " + file + ": " + c.problem + "\n") << c.name;
    }

    // More rows than a 32-bit size can hold, in a sparse file of that size:
    // refused from its count, without a byte of it read.
    const std::uint64_t tooMany = qm::iftable::kMaxRows + 1;
    // With rows of 860 bytes, 4994148 of them still fit a 32-bit size, at 4294967284 bytes; one
    // more makes 4294968144.
    const std::string huge = Write("huge.bin", counted(static_cast<std::uint32_t>(tooMany)));
    // Growing the file keeps the count at its start and fills the rest with zeros. The size then
    // agrees with the count, so the refusal cannot come from a mismatch between them.
    fs::resize_file(huge, 4 + tooMany * 860);
    ASSERT_GT(fs::file_size(huge), 0xFFFFFFFFull);
    Result r = Run({"--image", huge});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "quillmere-iftable: " + huge + ": " + std::to_string(tooMany) +
                         " rows announced, more than an image can hold\n");
    fs::remove(huge);

#ifdef _WIN32
    const std::string endless = "NUL";
#else
    // Reading this to its end would never finish, so the tool has to judge the kind of file first.
    // The test's own folder is tried as well.
    const std::string endless = "/dev/zero";
#endif
    for (const std::string& file : {endless, dir}) {
        r = Run({"--image", file});
        EXPECT_EQ(r.exit, 1) << file;
        EXPECT_EQ(r.out, "") << file;
        EXPECT_EQ(r.err, "quillmere-iftable: " + file + ": not a regular file\n");
    }
}

// A file that stops being what it was while it is read (here served from
// memory) is refused, never read as a table of two.
TEST(ImageReader, RefusesAFileThatChangesWhileItIsRead) {
    // Reports one size and delivers other bytes, as a file does when it is altered between the
    // look at its size and the reading.
    class Changing final : public qm::tool::InputFile {
      public:
        Changing(std::vector<std::uint8_t> bytes, std::uint64_t seen, bool touched)
            : m_bytes(std::move(bytes)), m_seen(seen), m_touched(touched) {}
        std::uint64_t Size() const override { return m_seen; }
        std::optional<std::size_t> Read(std::uint8_t* to, std::size_t n) override {
            // Never hands out more than is left; once the bytes are used up it returns 0, which
            // means the end and not a failure.
            n = std::min(n, m_bytes.size() - m_at);
            std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), n, to);
            m_at += n;
            return n;
        }
        // Stands for a change that the sizes do not give away.
        bool Unchanged() override { return !m_touched; }

      private:
        std::vector<std::uint8_t> m_bytes;
        std::size_t m_at = 0;
        std::uint64_t m_seen;
        bool m_touched;
    };
    const auto rows = SomeRows();
    const auto two = qm::fake::BuildImage({rows[0], rows[1]});
    const auto one = qm::fake::BuildImage({rows[0]});
    auto cut = [](std::vector<std::uint8_t> image, std::size_t n) {
        image.resize(n);
        return image;
    };
    auto more = [](std::vector<std::uint8_t> image) {
        image.push_back(0);
        return image;
    };
    // An empty problem marks the cases that must be accepted. In the others the bytes differ from
    // the size seen, 1000 or 1725 against 1724 for instance, or the file was touched.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t seen;
        bool touched;
        std::string problem;
    } cases[] = {
        {"as it was", two, two.size(), false, ""},
        {"shorter by the time it is read", cut(two, 1000), two.size(), false,
         "changed while it was read"},
        {"longer by the time it is read", more(two), two.size(), false,
         "changed while it was read"},
        {"rewritten at its size", two, two.size(), true, "changed while it was read"},
        {"cut before its count", {}, two.size(), false, "changed while it was read"},
        {"the one row it was", one, one.size(), false, ""},
    };
    for (const auto& c : cases) {
        // Made anew for each case, since the reading position only moves forward.
        Changing file(c.bytes, c.seen, c.touched);
        const auto image = qm::tool::ReadImage(file, "t.bin");
        EXPECT_EQ(image.problem, c.problem.empty() ? "" : "t.bin: " + c.problem) << c.name;
        // A refused image must come back without bytes, so that a caller cannot use the part that
        // was read.
        EXPECT_EQ(image.bytes, c.problem.empty() ? c.bytes : std::vector<std::uint8_t>()) << c.name;
    }
}

// Names and descriptions may hold anything: a terminal gets no control
// character from them, only its escape.
TEST_F(Tool, PrintsControlCharactersOfTextsEscaped) {
    Row row;
    // Holds controls of both ranges, below 20 and from 7F to 9F. U+009B matters because some
    // terminals take it alone for the start of an escape sequence.
    row.name = u"a\u001B[2Jb\u0007\u0008\u007F\u009B1mc\u0085";
    row.index = 3;
    row.descr = "d\x1B]0;x\x07\x08\x7F\x01.";
    const Result r = Run({"--image", Write("t.bin", qm::fake::BuildImage({row}))});
    EXPECT_EQ(r.exit, 0);
    const std::string line = r.out.substr(kHeader.size());
    // The name is what stands before the first tab and the description what follows the last one.
    // Printable characters next to a control stay as they are: "[2J" remains, harmless without its
    // escape character.
    EXPECT_EQ(line.substr(0, line.find('\t')), "a\\x1b[2Jb\\x07\\x08\\x7f\\x9b1mc\\x85");
    EXPECT_EQ(line.substr(line.rfind('\t') + 1), "d\\x1b]0;x\\x07\\x08\\x7f\\x01.\n");
}

// --save puts a whole new file in place of the old one, or leaves the old
// one as it was: no temporary file stays behind either way.
TEST_F(Tool, SavingReplacesTheFileWholeOrLeavesItAsItWas) {
    namespace fs = std::filesystem;
    const auto image = qm::fake::BuildImage(SomeRows());
    const std::string input = Write("in.img", image);
    const std::string imageText(image.begin(), image.end());
    // Sorted, because a directory iterator promises no order. A temporary file left behind would
    // show as an extra name in the lists compared below.
    auto entries = [this] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    const std::string target = Write("out.img", {'o', 'l', 'd'});
    Result r = Run({"--image", input, "--save", target});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(Slurp(target), imageText);

    // An empty table's image is its count alone.
    r = Run({"--image", Write("empty.img", qm::fake::BuildImage({})), "--save", target});
    EXPECT_EQ(r.exit, 0) << r.err;
    // The old content was longer than nothing but shorter than the table saved before it, so four
    // bytes also show that no tail of that table remains.
    EXPECT_EQ(Slurp(target), std::string(4, '\0'));

    // A refused image, an empty file among them, saves nothing.
    Write("out.img", {'o', 'l', 'd'});
    // No bytes at all, then two bytes, which is too few for the count. In both cases the target
    // must not have been opened for writing yet.
    for (const std::vector<std::uint8_t>& bad : {std::vector<std::uint8_t>{}, {1, 0}}) {
        r = Run({"--image", Write("bad.img", bad), "--save", target});
        EXPECT_EQ(r.exit, 1) << bad.size();
        EXPECT_EQ(Slurp(target), "old") << bad.size();
    }

    // A folder in the target's place stays.
    const std::string folder = dir + "/folder";
    fs::create_directory(folder);
    r = Run({"--image", input, "--save", folder});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "quillmere-iftable: cannot write " + folder + "\n");
    EXPECT_TRUE(fs::is_directory(folder));
    // The two files of captured output belong to the list; a leftover from any of the runs so far
    // would not.
    EXPECT_EQ(entries(), (std::vector<std::string>{"bad.img", "empty.img", "folder", "in.img",
                                                   "out.img", "stderr", "stdout"}));

#ifndef _WIN32
    // A link is replaced by the file, and what it points to stays as it was.
    const std::string pointed = Write("pointed.img", {'o', 'l', 'd'});
    const std::string link = dir + "/link.img";
    fs::create_symlink(pointed, link);
    r = Run({"--image", input, "--save", link});
    EXPECT_EQ(r.exit, 0) << r.err;
    // Writing through the link would have left it a link and changed the file behind it.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(link), imageText);
    EXPECT_EQ(Slurp(pointed), "old");

    // The file keeps its permissions.
    chmod(target.c_str(), 0640);
    r = Run({"--image", input, "--save", target});
    EXPECT_EQ(r.exit, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A disk that fills up: files may grow to 2000 bytes, less than the image
    // (the tool's output is shorter).
    Write("out.img", {'o', 'l', 'd'});
    rlimit limit{}, small{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    small = limit;
    // Only the soft limit goes down. The hard one stays, so the process may raise its own limit
    // again afterwards.
    small.rlim_cur = 2000;
    // Three rows make 4 + 3 * 860 = 2584 bytes, so the write must fail part of the way through.
    ASSERT_LT(small.rlim_cur, image.size());
    // By default this signal ends the process that exceeds the limit. Ignored, a setting that
    // survives exec, it lets the write fail with an error that the tool can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    r = Run({"--image", input, "--save", target});
    // Put back straight after the run, before any check, as the limit also binds the test process
    // itself.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "quillmere-iftable: cannot write " + target + "\n");
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"bad.img", "empty.img", "folder", "in.img", "link.img",
                                        "out.img", "pointed.img", "stderr", "stdout"}));
#endif
}

#ifndef _WIN32
// Opening a FIFO for reading normally blocks until somebody opens it for writing, and here nobody
// does.
TEST_F(Tool, RefusesAFifoWithoutWaitingForAWriter) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Should the tool wait for a writer after all, one comes after 10 s, so
    // that the test fails instead of hanging.
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        // 100 waits of 100 ms make the 10 s, cut short as soon as the tool is done.
        for (int i = 0; i < 100 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (finished) return;
        // Without a reader a non-blocking open for writing fails at once, so this thread cannot
        // hang either. With a waiting reader it succeeds, and the close gives that reader an end
        // of file.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    });
    const Result r = Run({"--image", fifo});
    // Set before the join; the other way round, each run would sit out the full 10 s.
    finished = true;
    writer.join();
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "quillmere-iftable: " + fifo + ": not a regular file\n");
}

#ifdef QM_REWRITE_ON_READ
// Another program rewrites the image after the tool read its count.
TEST_F(Tool, RefusesAnImageRewrittenWhileItIsRead) {
    namespace fs = std::filesystem;
    const auto image = qm::fake::BuildImage(SomeRows());
    // The first two sizes are below the file's own, so the preloaded library cuts the file: to 864
    // bytes, a whole count and row, and to 1000, which ends 136 bytes into the second row. At the
    // full size of 2584 it flips the last byte instead, and the length gives nothing away.
    struct Case {
        const char* name;
        std::size_t size;  // what the file is cut to, or its own size: its last byte changes
    } cases[] = {
        {"cut to one row", 4 + 860},
        {"cut inside its rows", 1000},
        {"rewritten at its size", image.size()},
    };
    for (const auto& c : cases) {
        // Written again for each case, because the case before has damaged it.
        const std::string file = Write("t.bin", image);
        // An old time, so that any rewrite shows in it.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24));
        // The library acts after the first successful read of the named file, once in each
        // process, so the tool has begun with the old content.
        const Result r = Run({"--image", file}, {std::string("LD_PRELOAD=") + QM_REWRITE_ON_READ,
                                                 "QM_REWRITE_FILE=" + file,
                                                 "QM_REWRITE_SIZE=" + std::to_string(c.size)});
        EXPECT_EQ(r.exit, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "quillmere-iftable: " + file + ": changed while it was read\n") << c.name;
        // The rewrite did happen.
        EXPECT_NE(Slurp(file), std::string(image.begin(), image.end())) << c.name;
    }
}
#endif

// With no image given, the tool asks the running system. Only the loopback row is checked, as
// other interfaces differ between machines.
TEST_F(Tool, ReadsTheKernelTable) {
    const Result r = Run({});
    ASSERT_EQ(r.exit, 0) << r.err;
    ASSERT_EQ(r.out.rfind(kHeader, 0), 0u);
    // Loopback is index 1 in every network namespace.
    EXPECT_NE(r.out.find("\nlo\t1\t24\t"), std::string::npos) << r.out;
}

#ifdef QM_DENY_NETLINK
TEST_F(Tool, SaysSoWhenTheKernelTableCannotBeRead) {
    // With QM_NETLINK_REFUSE unset, the preloaded library refuses to open netlink sockets at all.
    const Result r = Run({}, {std::string("LD_PRELOAD=") + QM_DENY_NETLINK});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Quillmere: IP Helper is not supported by this system.\n"
              "quillmere-iftable: cannot open netlink socket\n");
}

// A kernel that answers, but refuses to give the table: the tool says why in
// one line and fails, however long the refusal lasts.
TEST_F(Tool, AKernelThatRefusesTheTableGetsOneLineAndExitOne) {
    // A refusal without end, one that lifts after 2 s, and one that hits each send and receive.
    // The message is the same for the three, so the tool may not sit out the short one and print a
    // table.
    const struct {
        const char* refusal;
        std::string err;
    } cases[] = {
        {"enobufs", "quillmere-iftable: cannot dump links\n"},
        {"enobufs:2", "quillmere-iftable: cannot dump links\n"},
        {"eperm:100", "quillmere-iftable: cannot dump links\n"},
    };
    for (const auto& c : cases) {
        const Result r = Run({}, {std::string("LD_PRELOAD=") + QM_DENY_NETLINK,
                                  std::string("QM_NETLINK_REFUSE=") + c.refusal});
        EXPECT_EQ(r.exit, 1) << c.refusal;
        EXPECT_EQ(r.out, "") << c.refusal;
        EXPECT_EQ(r.err, c.err) << c.refusal;
    }
}

// Refused half the time: each run either reads the whole table or fails as above.
TEST_F(Tool, AKernelThatRefusesHalfTheTimeGivesTheTableOrOneLine) {
    int tables = 0;
    // Each seed picks a fixed sequence of refusals, so the same calls in the same order meet the
    // same refusals again.
    for (int seed = 1; seed <= 12; ++seed) {
        const Result r =
            Run({}, {std::string("LD_PRELOAD=") + QM_DENY_NETLINK, "QM_NETLINK_REFUSE=eperm:50",
                     "QM_NETLINK_SEED=" + std::to_string(seed)});
        // Success must be complete: a header and the loopback row, with no complaint beside them.
        // A table printed along with an error would fail one of the two branches.
        if (r.exit == 0) {
            ++tables;
            EXPECT_EQ(r.err, "") << seed;
            EXPECT_EQ(r.out.rfind(kHeader, 0), 0u) << seed;
            EXPECT_NE(r.out.find("\nlo\t1\t24\t"), std::string::npos) << seed << r.out;
        } else {
            EXPECT_EQ(r.exit, 1) << seed;
            EXPECT_EQ(r.out, "") << seed;
            // The refusal may strike while the links are listed or later, during their statistics,
            // and each stage has its own message.
            EXPECT_TRUE(r.err == "quillmere-iftable: cannot dump links\n" ||
                        r.err == "quillmere-iftable: cannot dump link statistics\n")
                << seed << ": " << r.err;
        }
    }
    // Printed and not checked, because the share of successes depends on how many netlink calls a
    // run makes.
    std::printf("eperm:50: %d of 12 runs read the table\n", tables);
}
#endif
#endif

}  // namespace
