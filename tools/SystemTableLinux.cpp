#include <clocale>

#include "LinuxPlatform.h"
#include "SystemTable.h"

namespace qm::tool {

const char kSystemName[] = "the kernel";

SystemTable OpenSystemTable() {
    auto kernel = std::make_shared<lnx::LinuxIfTableSource>();
    return {kernel, [kernel] { return kernel->LastError(); }};
}

std::shared_ptr<IAnsiDecoder> SystemDecoder() {
    return lnx::MakeAnsiDecoder();
}

void PrepareOutput() {
    std::setlocale(LC_ALL, "");
}

bool WriteText(std::FILE* out, std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
}

}  // namespace qm::tool
