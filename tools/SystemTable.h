#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Seams.h"

// What quillmere-iftable takes from the system it runs on.
namespace qm::tool {

// What --help calls the table read without --image.
extern const char kSystemName[];

// An interface's byte counters in the 64 bits the system keeps them in.
struct ByteCounters {
    std::uint32_t index = 0;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

struct SystemTable {
    std::shared_ptr<IIfTableSource> source;
    // Why the source answered 50, when it knows; empty otherwise.
    std::function<std::string()> lastError;
    // The 64-bit byte counters: on Linux the kernel's stats64 of the table
    // just read, on Windows GetIfTable2's, read when asked. Empty where the
    // system has none.
    std::function<std::vector<ByteCounters>()> counters64;
};

SystemTable OpenSystemTable();
// The decoding of the system's 8-bit descriptions, also for saved images.
std::shared_ptr<IAnsiDecoder> SystemDecoder();

// From now on an interrupt (SIGINT, SIGTERM; on Windows also the console's
// Ctrl+Break and close) ends a wait instead of the program.
void CatchStop();
// Waits until deadline; false when a stop came first (or had come).
bool WaitUntil(std::chrono::steady_clock::time_point deadline);

// Sets up standard output for UTF-8 lines as they are, with "\n" endings.
void PrepareOutput();
// Writes UTF-8 text to out: bytes to a file or a pipe, characters to a console.
bool WriteText(std::FILE* out, std::string_view utf8);

}  // namespace qm::tool
