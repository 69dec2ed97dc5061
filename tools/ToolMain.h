#pragma once

#include <string>
#include <vector>

namespace qm::tool {

// The tool with its command line, program name first, each argument in
// UTF-8; the system's entry point hands it over. Returns the exit status.
int Main(const std::vector<std::string>& argv);

}  // namespace qm::tool
