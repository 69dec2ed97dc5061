#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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

// A new empty folder for the running test, named prefix, this process and
// the test; empty when it cannot be made. The test removes it.
inline std::string MakeTestDir(const std::string& prefix) {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path path =
        fs::temp_directory_path() / (prefix + std::to_string(ProcessId()) + "-" + info->name());
    fs::remove_all(path);
    if (!fs::create_directories(path)) return {};
    return path.generic_string();
}

Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& dir);

#ifdef _WIN32
// The arguments as Windows passes them, in UTF-16 that need not be valid.
Result RunProgramWide(const std::string& program, const std::vector<std::wstring>& args,
                      const std::vector<std::string>& env, const std::string& dir);
#endif

}  // namespace qm::test
