/*
 * Runs the built Windows tool as a separate process and compares its output with what the system's
 * own GetIfTable returns. The helpers turn a raw MIB_IFROW into the text the tool should print,
 * and the main test takes one table before the run and one after it, to bracket counters that move
 * meanwhile. Further tests follow non-ASCII arguments from the command line to messages and file
 * names, and compare the tool's manifest with that of another program. Each test that runs the
 * tool works in a folder of its own and removes it before checking results, so a failed check
 * leaves nothing behind.
 */
#include <windows.h>
// After windows.h: the interface table's own declarations.
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RunTool.h"
#include "Win32Platform.h"

namespace {

// The first call, with no buffer, only reports the size needed; the second fills a buffer of that
// size. Should the table grow between the two, the second call fails and the expectation reports
// it.
std::vector<std::uint8_t> SystemTable() {
    ULONG size = 0;
    GetIfTable(nullptr, &size, FALSE);
    std::vector<std::uint8_t> image(size);
    EXPECT_EQ(GetIfTable(reinterpret_cast<MIB_IFTABLE*>(image.data()), &size, FALSE),
              static_cast<DWORD>(NO_ERROR));
    return image;
}

// A view into the image, not a copy: the vector must outlive the reference and must not be resized
// meanwhile.
const MIB_IFTABLE& TableOf(const std::vector<std::uint8_t>& image) {
    return *reinterpret_cast<const MIB_IFTABLE*>(image.data());
}

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, at)) parts.push_back(part);
    // getline yields no empty part after a closing separator. For tabs it is added back, so a row
    // with an empty description still has all its fields: "x\t" gives "x" and "", while "x\n"
    // gives "x" alone.
    if (!text.empty() && text.back() == at && at == '\t') parts.push_back("");
    return parts;
}

// The tool's text of a system text: UTF-8 up to the first NUL, tabs and line
// breaks as blanks.
std::string ToolText(const wchar_t* units, int count) {
    // The count bounds the search, since a text that fills its array may have no NUL.
    int n = 0;
    while (n < count && units[n] != L'\0') ++n;
    // A UTF-16 unit takes at most three bytes in UTF-8, so four for each is room enough. For an
    // empty text the conversion returns 0 and the result shrinks to nothing.
    std::string out(static_cast<std::size_t>(n) * 4, '\0');
    out.resize(static_cast<std::size_t>(WideCharToMultiByte(
        CP_UTF8, 0, units, n, out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

// Two hex digits a byte, joined by dashes: bytes 00 0A 95 give "00-0A-95". A length of 0 gives an
// empty text, and the limit of 8 keeps the loop inside bPhysAddr whatever length the row claims.
std::string Address(const MIB_IFROW& row) {
    std::string out;
    char pair[4];
    for (DWORD i = 0; i < row.dwPhysAddrLen && i < 8; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", row.bPhysAddr[i]);
        if (!out.empty()) out += '-';
        out += pair;
    }
    return out;
}

// The row keeps its description in the ANSI code page, so it goes through UTF-16 on its way to
// UTF-8. A length of 0 is handled apart because MultiByteToWideChar treats it as an error.
std::string Description(const MIB_IFROW& row) {
    wchar_t text[256] = {};
    const DWORD length = row.dwDescrLen < 256 ? row.dwDescrLen : 256;
    const int units =
        length == 0 ? 0
                    : MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(row.bDescr),
                                          static_cast<int>(length), text, 256);
    return ToolText(text, units);
}

double WallSeconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME splits a 64-bit count into two halves; the high one must be widened before the
    // shift or its bits would be lost.
    return qm::win::UnixSecondsFromFileTime(static_cast<std::uint64_t>(now.dwHighDateTime) << 32 |
                                            now.dwLowDateTime);
}

TEST(IfTableExe, PrintsTheRowsOfTheSystemsGetIfTableBesideIt) {
    namespace fs = std::filesystem;
    const fs::path dir = qm::test::MakeTestDir("qm-iftable-exe-");
    ASSERT_FALSE(dir.empty());
    // The moment of boot is the present time less the up-time, which GetTickCount64 gives in
    // milliseconds. Rows state their last change relative to it.
    const double boot = WallSeconds() - static_cast<double>(GetTickCount64()) / 1000.0;
    const auto before = SystemTable();
    const auto result = qm::test::RunProgram(QM_IFTABLE, {}, {"TZ=UTC"}, dir.generic_string());
    const auto after = SystemTable();
    fs::remove_all(dir);

    ASSERT_EQ(result.exit, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto lines = Split(result.out, '\n');
    const DWORD rows = TableOf(before).dwNumEntries;
    // Rows are paired by position below, so an interface that came or went during the run would
    // make the comparison meaningless.
    ASSERT_EQ(TableOf(after).dwNumEntries, rows);
    // One line for the header and one for each row.
    ASSERT_EQ(lines.size(), rows + 1) << result.out;
    EXPECT_EQ(lines[0].substr(0, 28), "InterfaceName\tInterfaceIndex");
    EXPECT_EQ(result.out.find('\r'), std::string::npos);

    for (DWORD i = 0; i < rows; ++i) {
        const MIB_IFROW& a = TableOf(before).table[i];
        const MIB_IFROW& b = TableOf(after).table[i];
        const auto fields = Split(lines[i + 1], '\t');
        SCOPED_TRACE(lines[i + 1]);
        ASSERT_EQ(fields.size(), 22u);
        auto number = [&](int k) { return static_cast<DWORD>(std::stoul(fields[k])); };
        // Unsigned differences keep the check right when a counter wraps. From 4294967280 to 16
        // with 5 printed, the test is 21 <= 32, where comparing the plain values would fail.
        auto between = [&](int k, DWORD from, DWORD to) {
            EXPECT_LE(number(k) - from, to - from) << "field " << k;
        };
        EXPECT_EQ(fields[0], ToolText(a.wszName, 256));
        EXPECT_EQ(number(1), a.dwIndex);
        EXPECT_EQ(number(2), a.dwType);
        EXPECT_EQ(number(3), a.dwSpeed);
        EXPECT_EQ(fields[4], Address(a));
        EXPECT_EQ(number(5), a.dwAdminStatus);
        EXPECT_EQ(number(6), a.dwOperStatus);
        // Days since 1899-12-30 of the boot moment plus the up-time, in UTC.
        const double lastChange = (boot + a.dwLastChange / 100.0) / 86400.0 + 25569.0;
        // Two seconds of slack, in days, because the tool and the test take the clock at different
        // moments.
        EXPECT_NEAR(std::stod(fields[7]), lastChange, 2.0 / 86400);
        between(8, a.dwInOctets, b.dwInOctets);
        between(9, a.dwInUcastPkts, b.dwInUcastPkts);
        EXPECT_EQ(number(10), a.dwMtu);
        between(11, a.dwInNUcastPkts, b.dwInNUcastPkts);
        between(12, a.dwInDiscards, b.dwInDiscards);
        between(13, a.dwInErrors, b.dwInErrors);
        between(14, a.dwInUnknownProtos, b.dwInUnknownProtos);
        between(15, a.dwOutOctets, b.dwOutOctets);
        between(16, a.dwOutUcastPkts, b.dwOutUcastPkts);
        between(17, a.dwOutNUcastPkts, b.dwOutNUcastPkts);
        between(18, a.dwOutDiscards, b.dwOutDiscards);
        between(19, a.dwOutErrors, b.dwOutErrors);
        EXPECT_EQ(number(20), a.dwOutQLen);
        EXPECT_EQ(fields[21], Description(a));
    }
}

// Arguments reach the tool in UTF-16, whatever the ANSI code page lacks.
TEST(IfTableExe, TakesArgumentsInAnyLanguageWhole) {
    namespace fs = std::filesystem;
    const fs::path dir = qm::test::MakeTestDir("qm-iftable-args-");
    ASSERT_FALSE(dir.empty());
    // The argument is UTF-8 here and must come back unchanged in the message, though a code page
    // may lack either character.
    const auto result =
        qm::test::RunProgram(QM_IFTABLE, {"--\xD0\xB6\xE2\x82\xAC"}, {}, dir.generic_string());
    const auto extra =
        qm::test::RunProgram(QM_IFTABLE, {"t \xD0\xB6.bin"}, {}, dir.generic_string());
    fs::remove_all(dir);
    EXPECT_EQ(result.exit, 2);
    EXPECT_EQ(result.err,
              "quillmere-iftable: unrecognized option '--\xD0\xB6\xE2\x82\xAC'\n"
              "Try 'quillmere-iftable --help' for more information.\n");
    EXPECT_EQ(extra.exit, 2);
    EXPECT_EQ(extra.err,
              "quillmere-iftable: extra operand 't \xD0\xB6.bin'\n"
              "Try 'quillmere-iftable --help' for more information.\n");
}

// A lone surrogate (a Windows file name may hold one) has no UTF-8 form: the
// tool refuses it rather than read or write a file of another name.
TEST(IfTableExe, RefusesAnArgumentThatIsNotValidUtf16) {
    namespace fs = std::filesystem;
    const fs::path dir = qm::test::MakeTestDir("qm-iftable-utf16-");
    ASSERT_FALSE(dir.empty());
    // D800 is the first half of a surrogate pair, and the full stop after it cannot complete the
    // pair.
    const std::wstring name = dir.wstring() + L"\\t\xD800.bin";
    // The wide variant is needed because the narrow one takes its arguments as byte strings, which
    // have no valid UTF-8 for this name.
    const auto result =
        qm::test::RunProgramWide(QM_IFTABLE, {L"--save", name}, {}, dir.generic_string());
    // Counted before the folder goes: a third file would mean that the tool saved under some
    // altered name.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    fs::remove_all(dir);
    EXPECT_EQ(result.exit, 2);
    EXPECT_NE(result.err.find("quillmere-iftable: argument 2 is not valid UTF-16: "),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(files, 2u) << "only stdout and stderr";
}

// The name goes from the command line to the file system whole: a narrow
// main and fopen made it "t ?.bin".
TEST(IfTableExe, SavesToAFileNamedInAnyLanguage) {
    namespace fs = std::filesystem;
    const fs::path dir = qm::test::MakeTestDir("qm-iftable-save-");
    ASSERT_FALSE(dir.empty());
    // Built from UTF-16, so the check does not depend on the code page; the tool gets the same
    // name in UTF-8 below.
    const fs::path file = dir / fs::path(L"t \u0436.bin");
    const auto result = qm::test::RunProgram(
        QM_IFTABLE, {"--save", dir.generic_string() + "/t \xD0\xB6.bin"}, {}, dir.generic_string());
    const bool saved = fs::is_regular_file(file) && fs::file_size(file) > 0;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    fs::remove_all(dir);
    EXPECT_EQ(result.exit, 0) << result.err;
    EXPECT_TRUE(saved) << "files: " << ::testing::PrintToString(names);
}

#ifdef QM_WINDOW_EXE
std::string ManifestOf(const char* exe) {
    // Mapped as data, so none of the program's code runs. A program that cannot be loaded gives an
    // empty text, which the test's first expectation then catches.
    HMODULE module =
        LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    std::string text;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        // The resource has no closing NUL, so its length comes from SizeofResource. The copy must
        // be made before FreeLibrary unmaps the bytes.
        if (bytes) text.assign(bytes, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

TEST(IfTableExe, CarriesTheWindowsManifest) {
    const std::string tool = ManifestOf(QM_IFTABLE);
    EXPECT_NE(tool.find("supportedOS"), std::string::npos) << tool;
    // Configured: Windows starts no program whose manifest has a version of "@...@".
    EXPECT_EQ(tool.find('@'), std::string::npos) << tool;
    // Both programs must carry the same manifest, byte for byte.
    EXPECT_EQ(tool, ManifestOf(QM_WINDOW_EXE));
}
#endif

}  // namespace
