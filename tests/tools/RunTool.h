#pragma once

#include <string>
#include <vector>

// Runs a program with its standard output and error caught in files of dir.
namespace qm::test {

struct Result {
    int exit = -1;
    std::string out, err;
};

// env: the variables set for the program, over this process's environment
// less its TZ, LC_* and LANG.
long ProcessId();

Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& dir);

#ifdef _WIN32
// The arguments as Windows passes them, in UTF-16 that need not be valid.
Result RunProgramWide(const std::string& program, const std::vector<std::wstring>& args,
                      const std::vector<std::string>& env, const std::string& dir);
#endif

}  // namespace qm::test
