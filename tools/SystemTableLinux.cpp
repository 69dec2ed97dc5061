/*
 * Supplies the tool with the kernel's interface table, a stop flag for waits, and plain byte
 * output. Signal handlers set the flag and WaitUntil polls it, so CatchStop has to run before a
 * wait that signals should end.
 */
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <clocale>
#include <csignal>

#include "LinuxPlatform.h"
#include "PosixPlatform.h"
#include "SystemTable.h"

namespace qm::tool {

const char kSystemName[] = "the kernel";

SystemTable OpenSystemTable() {
    auto kernel = std::make_shared<lnx::LinuxIfTableSource>();
    // Both lambdas hold the source by shared_ptr, so it outlives the SystemTable's own pointer if
    // they are copied elsewhere.
    auto counters = [kernel] {
        std::vector<ByteCounters> out;
        for (const lnx::ByteCounters64& c : kernel->ByteCounters())
            out.push_back({c.index, c.received, c.sent});
        return out;
    };
    return {kernel, [kernel] { return kernel->LastError(); }, counters};
}

std::shared_ptr<IAnsiDecoder> SystemDecoder() {
    return posix::MakeAnsiDecoder();
}

namespace {

// The type a signal handler may write portably.
volatile std::sig_atomic_t g_stop = 0;

void OnStop(int) {
    g_stop = 1;
}

}  // namespace

void CatchStop() {
    // Zeroed flags keep the handler installed after the first signal.
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    while (!g_stop) {
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero()) return true;
        // In steps, so that a stop that came between the test and the sleep waits no longer.
        const auto step = std::min<steady_clock::duration>(left, milliseconds(50));
        const auto ns = duration_cast<nanoseconds>(step).count();
        timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        // A signal may cut the sleep short; the loop then tests the flag and works out the time
        // left again.
        nanosleep(&t, nullptr);
    }
    return false;
}

void PrepareOutput() {
    std::setlocale(LC_ALL, "");
}

bool WriteText(std::FILE* out, std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
}

}  // namespace qm::tool
