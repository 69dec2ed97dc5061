/*
 * Starts a child process with posix_spawn, sends its standard output and error to two files and
 * reads these back once the child has ended. RunProgram builds the environment and the argument
 * list first, because the spawn call takes raw pointers into those strings. It then polls for the
 * child's end and turns the wait status into a single exit number. ProcessId lets processes that
 * run side by side keep their folder names apart.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "RunTool.h"

extern char** environ;

namespace qm::test {

namespace {

constexpr int kStepMicroseconds = 10'000;
// 6000 steps of 10 ms make 60 s of sleeping.
constexpr int kPatienceSteps = 60 * 100;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

long ProcessId() {
    return static_cast<long>(getpid());
}

Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& dir) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("TZ=", 0) != 0 && s.rfind("LC_", 0) != 0 && s.rfind("LANG=", 0) != 0 &&
            s.rfind("ASAN_OPTIONS=", 0) != 0)
            envs.push_back(s);
    }
    // A preloaded library does not come before the sanitizer runtime; let it be.
    const char* asan = std::getenv("ASAN_OPTIONS");
    envs.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                   "verify_asan_link_order=0");
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<std::string> args0 = args;
    args0.insert(args0.begin(), program);

    const std::string out = dir + "/stdout", err = dir + "/stderr";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pointers refer into args0 and envs, so neither may change before the spawn; both lists
    // must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args0) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    Result r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        // A program that hangs fails its test instead of holding up the run.
        int status = 0;
        bool killed = false;
        for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
            if (waited == kPatienceSteps) {
                kill(pid, SIGKILL);
                // This wait blocks: it reaps the killed child and fills status for the exit
                // number.
                waitpid(pid, &status, 0);
                killed = true;
                break;
            }
            usleep(kStepMicroseconds);
        }
        // A signal's number is added to 128, so SIGKILL, 9, gives 137. When the spawn fails, exit
        // stays at -1.
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (killed) r.err += "(killed: still running after 60 s)\n";
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

}  // namespace qm::test
