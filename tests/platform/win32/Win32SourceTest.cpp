/*
 * Checks the Win32 source of the interface table, and the reader above it, against the system's
 * own GetIfTable. Rows read directly and through the source are matched, with the traffic counters
 * held between two direct readings. When the source asks the system again is tested with an entry
 * point exported by this program, which answers from the shared standIn; a test sets its table,
 * counts its calls and has to reset it first. The rest covers entries that cannot be bound, the
 * boot moment and file times.
 */
#include <windows.h>
// After windows.h: the interface table's own declarations.
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CIpHelper.h"
#include "IfTableLayout.h"
#include "Win32Platform.h"

namespace qm::win {
namespace {

using namespace iftable;

// The system's own table, asked beside the source.
std::vector<std::uint8_t> SystemTable() {
    ULONG size = 0;
    // With no buffer GetIfTable refuses and writes the size needed; the second call fills a buffer
    // of that size. A table that grows between the two fails the second check.
    EXPECT_EQ(::GetIfTable(nullptr, &size, FALSE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<std::uint8_t> image(size);
    EXPECT_EQ(::GetIfTable(reinterpret_cast<MIB_IFTABLE*>(image.data()), &size, FALSE),
              static_cast<DWORD>(NO_ERROR));
    image.resize(size);
    return image;
}

std::vector<std::uint8_t> SourceTable(Win32IfTableSource& source) {
    std::uint32_t size = 0;
    EXPECT_EQ(source.GetIfTable(nullptr, &size, 0), kErrorInsufficientBuffer);
    std::vector<std::uint8_t> image(size);
    EXPECT_EQ(source.GetIfTable(image.data(), &size, 0), kNoError);
    image.resize(size);
    return image;
}

// The reference points into image, which must outlive it; i counts from 0 and must stay below
// dwNumEntries.
const MIB_IFROW& RowOf(const std::vector<std::uint8_t>& image, std::size_t i) {
    return reinterpret_cast<const MIB_IFTABLE*>(image.data())->table[i];
}

// The reader finds its fields by constant byte offsets, so a wrong constant would read a
// neighbouring field. offsetof on the system's own declaration gives the true layout, and a
// mismatch is reported by the field's name.
TEST(Win32Layout, TheReadersOffsetsAreThoseOfTheSystemsTable) {
    struct Field {
        const char* name;
        std::size_t system, reader;
    } fields[] = {
        {"table", offsetof(MIB_IFTABLE, table), kRowsOffset},
        {"row size", sizeof(MIB_IFROW), kRowSize},
        {"wszName", offsetof(MIB_IFROW, wszName), kNameOffset},
        {"dwIndex", offsetof(MIB_IFROW, dwIndex), kIndexOffset},
        {"dwType", offsetof(MIB_IFROW, dwType), kTypeOffset},
        {"dwMtu", offsetof(MIB_IFROW, dwMtu), kMtuOffset},
        {"dwSpeed", offsetof(MIB_IFROW, dwSpeed), kSpeedOffset},
        {"dwPhysAddrLen", offsetof(MIB_IFROW, dwPhysAddrLen), kPhysAddrLenOffset},
        {"bPhysAddr", offsetof(MIB_IFROW, bPhysAddr), kPhysAddrOffset},
        {"dwAdminStatus", offsetof(MIB_IFROW, dwAdminStatus), kAdminStatusOffset},
        {"dwOperStatus", offsetof(MIB_IFROW, dwOperStatus), kOperStatusOffset},
        {"dwLastChange", offsetof(MIB_IFROW, dwLastChange), kLastChangeOffset},
        {"dwInOctets", offsetof(MIB_IFROW, dwInOctets), kInOctetsOffset},
        {"dwInUcastPkts", offsetof(MIB_IFROW, dwInUcastPkts), kInUcastPktsOffset},
        {"dwInNUcastPkts", offsetof(MIB_IFROW, dwInNUcastPkts), kInNUcastPktsOffset},
        {"dwInDiscards", offsetof(MIB_IFROW, dwInDiscards), kInDiscardsOffset},
        {"dwInErrors", offsetof(MIB_IFROW, dwInErrors), kInErrorsOffset},
        {"dwInUnknownProtos", offsetof(MIB_IFROW, dwInUnknownProtos), kInUnknownProtosOffset},
        {"dwOutOctets", offsetof(MIB_IFROW, dwOutOctets), kOutOctetsOffset},
        {"dwOutUcastPkts", offsetof(MIB_IFROW, dwOutUcastPkts), kOutUcastPktsOffset},
        {"dwOutNUcastPkts", offsetof(MIB_IFROW, dwOutNUcastPkts), kOutNUcastPktsOffset},
        {"dwOutDiscards", offsetof(MIB_IFROW, dwOutDiscards), kOutDiscardsOffset},
        {"dwOutErrors", offsetof(MIB_IFROW, dwOutErrors), kOutErrorsOffset},
        {"dwOutQLen", offsetof(MIB_IFROW, dwOutQLen), kOutQLenOffset},
        {"dwDescrLen", offsetof(MIB_IFROW, dwDescrLen), kDescrLenOffset},
        {"bDescr", offsetof(MIB_IFROW, bDescr), kDescrOffset},
    };
    for (const auto& f : fields) EXPECT_EQ(f.reader, f.system) << f.name;
}

// Every field but the traffic counters, which move between the calls.
void ExpectSameRow(const MIB_IFROW& system, const MIB_IFROW& source) {
    EXPECT_EQ(std::wstring(source.wszName), std::wstring(system.wszName));
    EXPECT_EQ(source.dwIndex, system.dwIndex);
    EXPECT_EQ(source.dwType, system.dwType);
    EXPECT_EQ(source.dwMtu, system.dwMtu);
    EXPECT_EQ(source.dwSpeed, system.dwSpeed);
    EXPECT_EQ(source.dwPhysAddrLen, system.dwPhysAddrLen);
    // The full eight bytes, so those past dwPhysAddrLen must agree as well.
    EXPECT_EQ(std::string(source.bPhysAddr, source.bPhysAddr + 8),
              std::string(system.bPhysAddr, system.bPhysAddr + 8));
    EXPECT_EQ(source.dwAdminStatus, system.dwAdminStatus);
    EXPECT_EQ(source.dwOperStatus, system.dwOperStatus);
    EXPECT_EQ(source.dwLastChange, system.dwLastChange);
    EXPECT_EQ(source.dwDescrLen, system.dwDescrLen);
    // Here the bytes past dwDescrLen are left out of the comparison.
    EXPECT_EQ(std::string(source.bDescr, source.bDescr + source.dwDescrLen),
              std::string(system.bDescr, system.bDescr + system.dwDescrLen));
}

// A counter read between two readings of the system lies between them.
void ExpectBetween(DWORD before, DWORD value, DWORD after, const char* name) {
    // Unsigned subtraction survives a counter wrapping past 2^32: before 4294967290, value 4 and
    // after 10 compare 10 with 16. A value that lies below before turns into a huge difference and
    // fails.
    EXPECT_LE(value - before, after - before) << name;
}

TEST(Win32Source, AnswersAsTheSystemsGetIfTableBesideIt) {
    Win32IfTableSource source;
    // The order matters: the source is read between two direct readings, so that a running counter
    // has a lower and an upper bound.
    const auto before = SystemTable();
    const auto image = SourceTable(source);
    const auto after = SystemTable();
    ASSERT_GE(image.size(), kRowsOffset);
    const DWORD rows = ReadU32(image.data());
    // Fatal, since the loop takes its bound from the source's image and indexes the system's
    // tables with it.
    ASSERT_EQ(rows, reinterpret_cast<const MIB_IFTABLE*>(before.data())->dwNumEntries);
    ASSERT_EQ(image.size(), before.size());
    // Wine has a loopback row; every system has at least one interface.
    ASSERT_GT(rows, 0u);
    for (DWORD i = 0; i < rows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const MIB_IFROW& a = RowOf(before, i);
        const MIB_IFROW& s = RowOf(image, i);
        const MIB_IFROW& b = RowOf(after, i);
        ExpectSameRow(a, s);
        ExpectBetween(a.dwInOctets, s.dwInOctets, b.dwInOctets, "dwInOctets");
        ExpectBetween(a.dwInUcastPkts, s.dwInUcastPkts, b.dwInUcastPkts, "dwInUcastPkts");
        ExpectBetween(a.dwInNUcastPkts, s.dwInNUcastPkts, b.dwInNUcastPkts, "dwInNUcastPkts");
        ExpectBetween(a.dwInDiscards, s.dwInDiscards, b.dwInDiscards, "dwInDiscards");
        ExpectBetween(a.dwInErrors, s.dwInErrors, b.dwInErrors, "dwInErrors");
        ExpectBetween(a.dwInUnknownProtos, s.dwInUnknownProtos, b.dwInUnknownProtos,
                      "dwInUnknownProtos");
        ExpectBetween(a.dwOutOctets, s.dwOutOctets, b.dwOutOctets, "dwOutOctets");
        ExpectBetween(a.dwOutUcastPkts, s.dwOutUcastPkts, b.dwOutUcastPkts, "dwOutUcastPkts");
        ExpectBetween(a.dwOutNUcastPkts, s.dwOutNUcastPkts, b.dwOutNUcastPkts, "dwOutNUcastPkts");
        ExpectBetween(a.dwOutDiscards, s.dwOutDiscards, b.dwOutDiscards, "dwOutDiscards");
        ExpectBetween(a.dwOutErrors, s.dwOutErrors, b.dwOutErrors, "dwOutErrors");
        ExpectBetween(a.dwOutQLen, s.dwOutQLen, b.dwOutQLen, "dwOutQLen");
    }
    EXPECT_TRUE(source.LastError().empty());
}

// A query without a buffer and a buffer one byte short are answered alike: the error, and size
// overwritten with what is needed.
TEST(Win32Source, PassesOnTheSystemsAnswersToATooSmallBuffer) {
    Win32IfTableSource source;
    ULONG needed = 0;
    ::GetIfTable(nullptr, &needed, FALSE);
    // Keeps the buffer of needed - 1 bytes below from being empty, so that its data() is a real
    // pointer and the call no plain size query.
    ASSERT_GT(needed, 1u);

    std::uint32_t size = 0;
    EXPECT_EQ(source.GetIfTable(nullptr, &size, 0), kErrorInsufficientBuffer);
    EXPECT_EQ(size, needed);
    std::vector<std::uint8_t> small(needed - 1);
    // size goes in as the room available and comes out as the room needed, so it is set anew.
    size = needed - 1;
    EXPECT_EQ(source.GetIfTable(small.data(), &size, 0), kErrorInsufficientBuffer);
    EXPECT_EQ(size, needed);
}

TEST(Win32Source, TheReaderBuildsOneRecordPerSystemRow) {
    auto source = MakeIfTableSource();
    CIpHelper helper(Seams{source, MakeMessageBox(), MakeAnsiDecoder()});
    const auto system = SystemTable();
    const auto interfaces = helper.Interfaces();
    const DWORD rows = reinterpret_cast<const MIB_IFTABLE*>(system.data())->dwNumEntries;
    ASSERT_EQ(interfaces->Count(), static_cast<long>(rows));
    for (DWORD i = 0; i < rows; ++i) {
        const MIB_IFROW& row = RowOf(system, i);
        const auto record = interfaces->Item(static_cast<long>(i) + 1);
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(record->InterfaceIndex(), row.dwIndex);
        // The record keeps the whole field of 256 characters, the terminator and what follows
        // included, so the expected text is built by length.
        EXPECT_EQ(record->InterfaceName(),
                  std::u16string(reinterpret_cast<const char16_t*>(row.wszName), 256));
        wchar_t descr[256] = {};
        // With the length given, NULs are converted like other bytes and no terminator is added.
        // An empty description gives 0 units and so an empty text.
        const int units = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(row.bDescr),
                                              static_cast<int>(row.dwDescrLen), descr, 256);
        EXPECT_EQ(record->InterfaceDescription(),
                  std::u16string(reinterpret_cast<const char16_t*>(descr), units));
    }
}

// Binding can fail in two ways, a library that does not load and a library without that function.
// The answer is the same for both; LastError tells them apart.
TEST(Win32Source, AnswersNotSupportedWhenTheEntryCannotBeBound) {
    struct Case {
        const char* name;
        std::wstring library;
        std::string entry;
        std::string error;
    } cases[] = {
        {"no library", L"qm-no-such-library.dll", "GetIfTable",
         "cannot load qm-no-such-library.dll"},
        {"no entry", L"kernel32.dll", "GetIfTable", "no GetIfTable in kernel32.dll"},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<Win32IfTableSource>(c.library, c.entry);
        std::uint32_t size = 0;
        EXPECT_EQ(source->GetIfTable(nullptr, &size, 0), kErrorNotSupported) << c.name;
        EXPECT_EQ(source->LastError(), c.error) << c.name;
        // Asked again, it does not try a second time and still says why.
        EXPECT_EQ(source->GetIfTable(nullptr, &size, 0), kErrorNotSupported) << c.name;
        EXPECT_EQ(source->LastError(), c.error) << c.name;
    }
}

// A system table the test sets, behind an entry point that this program
// exports and the source binds by name as it binds iphlpapi's: it answers as
// GetIfTable does (a fill leaves the size as given) and counts its calls.
struct StandIn {
    std::vector<std::uint8_t> table;
    unsigned long answer = 0;  // an error to give instead of the table
    int calls = 0;
};
// Global because the exported function has no parameter through which a test could hand it state.
StandIn standIn;

// The first four bytes hold the row count and the rest is fill, which later shows the table a
// buffer was filled from.
std::vector<std::uint8_t> TableOf(std::uint32_t rows, std::uint8_t fill) {
    std::vector<std::uint8_t> image(ImageSize(rows), fill);
    WriteU32(image.data(), rows);
    return image;
}

}  // namespace
}  // namespace qm::win

// Stands outside the unnamed namespace, where it would have internal linkage and could not be
// exported. Parameters and calling convention match those of GetIfTable.
extern "C" __declspec(dllexport) unsigned long __stdcall QmStandInGetIfTable(void* table,
                                                                             unsigned long* size,
                                                                             int) {
    auto& s = qm::win::standIn;
    ++s.calls;
    // size stays untouched, which is why the refused query below expects 0.
    if (s.answer != 0) return s.answer;
    if (table == nullptr || *size < s.table.size()) {
        *size = static_cast<unsigned long>(s.table.size());
        return qm::iftable::kErrorInsufficientBuffer;
    }
    // size is not written, so after a fill straight from the system the caller still sees the size
    // of its own buffer.
    std::memcpy(table, s.table.data(), s.table.size());
    return qm::iftable::kNoError;
}

namespace qm::win {
namespace {

// A first query takes two calls, one for the size and one for the table, and the fill after it
// takes none. A later query takes one call if the table has not grown, so query, fill, query, fill
// makes 3; growth from one row to three costs a further call and makes 4. A fill served from the
// held reading reports that table's size, 860 * 2 + 4 = 1724, while a fill passed to the system
// keeps the buffer's 860 * 8 + 4 = 6884.
TEST(Win32Source, AQueryReadsTheSystemOnceAndItsFillTakesThatReading) {
    wchar_t self[MAX_PATH] = {};
    // The program's own path serves as the library, so the source's entry reads the same standIn
    // that the test sets.
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // Different fill bytes, so that the image shows which table it came from; the 0xEE laid into a
    // buffer beforehand belongs to none of them.
    const auto one = TableOf(1, 0x11), two = TableOf(2, 0x22), three = TableOf(3, 0x33);
    enum Step { kQuery, kFill, kSmallFill, kSetOne, kSetTwo, kSetThree, kFail, kHeal };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // The last call's answer, size and image (a fill), and the system's calls.
        std::uint32_t result, size;
        const std::vector<std::uint8_t>* image;
        int calls;
    } cases[] = {
        {"a query and its fill", {kSetTwo, kQuery, kFill}, kNoError, 860 * 2 + 4, &two, 2},
        {"the next read asks once",
         {kSetTwo, kQuery, kFill, kQuery, kFill},
         kNoError,
         860 * 2 + 4,
         &two,
         3},
        {"the fill has what the query saw",
         {kSetTwo, kQuery, kFill, kQuery, kSetThree, kFill},
         kNoError,
         860 * 2 + 4,
         &two,
         3},
        {"a shrunk table has its own size",
         {kSetThree, kQuery, kFill, kSetOne, kQuery, kFill},
         kNoError,
         860 + 4,
         &one,
         3},
        {"a grown table is asked for again",
         {kSetOne, kQuery, kFill, kSetThree, kQuery, kFill},
         kNoError,
         860 * 3 + 4,
         &three,
         4},
        {"a too small fill keeps the reading",
         {kSetTwo, kQuery, kSmallFill, kSetOne, kFill},
         kNoError,
         860 * 2 + 4,
         &two,
         2},
        {"a too small fill is told the size",
         {kSetTwo, kQuery, kSmallFill},
         kErrorInsufficientBuffer,
         860 * 2 + 4,
         nullptr,
         2},
        {"a second fill asks the system",
         {kSetTwo, kQuery, kFill, kSetOne, kFill},
         kNoError,
         860 * 8 + 4,
         &one,
         3},
        {"a fill with no query asks the system", {kSetOne, kFill}, kNoError, 860 * 8 + 4, &one, 1},
        {"a refused query is passed on", {kSetOne, kFail, kQuery}, 50, 0, nullptr, 1},
        {"a fill after a refused query asks",
         {kSetOne, kFail, kQuery, kHeal, kFill},
         kNoError,
         860 * 8 + 4,
         &one,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn = StandIn{};
        Win32IfTableSource source(self, "QmStandInGetIfTable");
        std::vector<std::uint8_t> buffer;
        // size carries over from step to step. kSmallFill goes one below the size the query left,
        // so it has to follow a kQuery; from 0 the subtraction would wrap to 4294967295.
        std::uint32_t result = 0, size = 0;
        for (Step step : c.steps) {
            switch (step) {
                case kSetOne:
                    standIn.table = one;
                    break;
                case kSetTwo:
                    standIn.table = two;
                    break;
                case kSetThree:
                    standIn.table = three;
                    break;
                case kFail:
                    standIn.answer = 50;
                    break;
                case kHeal:
                    standIn.answer = 0;
                    break;
                case kQuery:
                    size = 0;
                    result = source.GetIfTable(nullptr, &size, 0);
                    break;
                case kFill:
                case kSmallFill:
                    // Room for more rows than any table here, or one byte short.
                    buffer.assign(step == kFill ? ImageSize(8) : size - 1, 0xEE);
                    size = static_cast<std::uint32_t>(buffer.size());
                    result = source.GetIfTable(buffer.data(), &size, 0);
                    break;
            }
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(size, c.size);
        if (c.image) {
            ASSERT_GE(buffer.size(), c.image->size());
            EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + c.image->size()),
                      *c.image);
        }
        EXPECT_EQ(standIn.calls, c.calls);
    }
}

TEST(Win32Source, TheBootMomentIsTheWallClockLessTheTickCount) {
    Win32IfTableSource source;
    const double first = source.BootTime();
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const double wall = UnixSecondsFromFileTime(
        static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
    const double boot = wall - static_cast<double>(GetTickCount64()) / 1000.0;
    EXPECT_NEAR(first, boot, 1.0);
    // After 2000 began, and not after now.
    EXPECT_GT(first, 946684800.0);
    EXPECT_LE(first, wall);
    // The tick's coarse steps do not make it wander between reads.
    Sleep(30);
    // Exact equality, with no tolerance: the tick count moves in steps of 10 to 16 ms, so it has
    // moved on during the sleep, and the moment given must still be the same.
    EXPECT_EQ(source.BootTime(), first);
}

// A file time counts steps of 100 nanoseconds, so 116444736000000000 of them reach the start of
// 1970, 15000000 more are 1.5 seconds, and 0 lies 11644473600 seconds before 1970.
TEST(Win32Source, FileTimesCountFrom1601) {
    EXPECT_EQ(UnixSecondsFromFileTime(116444736000000000ULL), 0.0);
    EXPECT_EQ(UnixSecondsFromFileTime(116444736000000000ULL + 15000000ULL), 1.5);
    EXPECT_EQ(UnixSecondsFromFileTime(0), -11644473600.0);
}

}  // namespace
}  // namespace qm::win
