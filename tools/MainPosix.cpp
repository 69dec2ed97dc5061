// The command line as the system gives it: bytes, which file names are too.
#include "ToolMain.h"

int main(int argc, char** argv) {
    return qm::tool::Main(std::vector<std::string>(argv, argv + argc));
}
