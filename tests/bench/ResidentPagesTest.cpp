/*
 * Tests the choice of memory pages that can be given back to the system because their content can
 * be read from the file again, and the giving back itself. The choice is checked on made-up
 * segment tables. The release is then run in this very process, comparing its resident file memory
 * before and after, and in a child process that gets it through a preloaded module.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ResidentPages.h"

namespace qm::bench {

// Googletest finds this by the namespace of AddressRange, so it has to stay outside the unnamed
// namespace below; failures then show ranges as hex addresses.
void PrintTo(const AddressRange& r, std::ostream* out) {
    *out << std::hex << "[0x" << r.begin << ", 0x" << r.end << ")";
}

namespace {

// Fixed, so the expected ranges don't depend on the page size of the machine.
constexpr std::size_t kPage = 0x1000;
using Kind = LoadedSegment::Kind;

struct PagesCase {
    const char* name;
    std::vector<LoadedSegment> segments;
    bool relocatesCode;
    std::vector<AddressRange> expected;
};

// Ends of read-only segments round up, but a page touched by anything written is left out whole.
// In the second case the writable segment starts at 0x3800, inside the page at 0x3000, so the
// range 0x1000 to 0x3500 shrinks to 0x1000 to 0x3000.
TEST(ResidentPages, OnlyWholePagesThatNobodyWritesAreChosen) {
    const std::vector<PagesCase> cases = {
        {"code and constants, the partial last page included",
         {{Kind::Load, {0x0, 0x800}}, {Kind::Load, {0x2000, 0x3500}}},
         false,
         {{0x0, 0x1000}, {0x2000, 0x4000}}},
        {"the page a writable segment starts on stays",
         {{Kind::Load, {0x1000, 0x3500}}, {Kind::Load, {0x3800, 0x5000}, true}},
         false,
         {{0x1000, 0x3000}}},
        {"the part made read-only after relocation stays",
         {{Kind::Load, {0x0, 0x2000}}, {Kind::MadeReadOnlyAfterRelocation, {0x1800, 0x2800}}},
         false,
         {{0x0, 0x1000}}},
        {"the loader's zeros past the file's bytes stay",
         {{Kind::Load, {0x0, 0x3000}, false, 0x1800}},
         false,
         {{0x0, 0x1000}}},
        {"a writable segment between splits the rest",
         {{Kind::Load, {0x0, 0x4000}}, {Kind::Load, {0x1000, 0x2000}, true}},
         false,
         {{0x0, 0x1000}, {0x2000, 0x4000}}},
        {"adjacent read-only segments are joined",
         {{Kind::Load, {0x0, 0x1000}}, {Kind::Load, {0x1000, 0x1800}}},
         false,
         {{0x0, 0x2000}}},
        {"only writable segments", {{Kind::Load, {0x0, 0x4000}, true}}, false, {}},
        {"code relocated in place", {{Kind::Load, {0x0, 0x4000}}}, true, {}},
        {"no segments", {}, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnwrittenPages(c.segments, kPage, c.relocatesCode), c.expected) << c.name;
    }
}

long RssFileKiB(const std::string& pid = "self") {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 8 characters long; stol skips the blanks after it and stops at the unit.
        if (line.rfind("RssFile:", 0) == 0) return std::stol(line.substr(8));
    }
    // No such line, or no such process: -1 can't be mistaken for a real size.
    return -1;
}

// Written at run time: its page is the program's own, not the file's.
int gWrittenAtRunTime = 1;

// Formats through the standard library's virtual calls and a libc call
// reached through the relocated tables.
std::string Formatted(int value, const char* text) {
    std::ostringstream out;
    out << value << ' ' << text << ' ' << std::strlen(text);
    return out.str();
}

TEST(ResidentPages, ReleasingLetsGoOfFilePagesAndKeepsEveryWrite) {
    // Written before the release: if its page were dropped, the file's value 1 would come back.
    gWrittenAtRunTime = 42;
    auto onHeap = std::make_unique<std::string>(5000, 'x');
    const std::function<int(int)> call = [](int v) { return v * 3; };
    ASSERT_EQ(Formatted(7, "bytes"), "7 bytes 5");
    const long before = RssFileKiB();
    ASSERT_GT(before, 0);

    const ReleasedPages released = ReleaseUnwrittenPages();

    // Measured before the checks below, since the code and constants they use bring pages back in.
    const long after = RssFileKiB();
    EXPECT_GT(released.bytes, 0u);
    EXPECT_EQ(released.refused, 0);
    EXPECT_LT(after, before) << "resident file pages did not drop";
    EXPECT_EQ(gWrittenAtRunTime, 42);
    EXPECT_EQ(*onHeap, std::string(5000, 'x'));
    EXPECT_EQ(call(14), 42);
    // Runs the same path as before the release, now through pages that may have to be read from
    // the file again.
    EXPECT_EQ(Formatted(7, "bytes"), "7 bytes 5");
    char printed[32];
    std::snprintf(printed, sizeof printed, "%d/%s", gWrittenAtRunTime, "ok");
    EXPECT_STREQ(printed, "42/ok");
}

// The module the resident runner preloads: a program that only waits keeps
// its libc pages until the delay is over, and lets go of them then.
TEST(ResidentPages, ThePreloadedModuleLetsGoOfAProgramsPagesAfterItsDelay) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The variables are set in the child alone, so the test program itself isn't affected. If
    // execl fails, _exit leaves without running the parent's copied cleanup.
    if (child == 0) {
        setenv("LD_PRELOAD", QM_RELEASE_PAGES_PRELOAD, 1);
        setenv("QM_RELEASE_PAGES_AFTER_MS", "1500", 1);
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string pid = std::to_string(child);
    // Long enough for sleep to load, and well short of the 1500 ms delay, so this reading still
    // has all its pages.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long loaded = RssFileKiB(pid);
    long now = loaded;
    // Waits up to 10 seconds, 100 times 100 ms, and stops at the first reading below the starting
    // one.
    for (int i = 0; i < 100 && now >= loaded; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = RssFileKiB(pid);
    }
    // Ended and reaped before the checks, so a failed one leaves no process behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_GT(loaded, 0) << "the program did not start";
    // With 1600 KiB at the start, for example, less than 1200 must remain; a page or two fewer
    // isn't enough.
    EXPECT_LT(now, loaded * 3 / 4) << "resident file pages did not drop";
}

}  // namespace
}  // namespace qm::bench
