// Quillmere: one window over the interface table; ends when the window goes.
#include <cstdio>

#include "Application.h"
#include "Program.h"

int main(int argc, char** argv) {
    if (const std::string why = qm::qt::MissingDisplay(argc, argv); !why.empty()) {
        std::fprintf(stderr, "quillmere: %s\n", why.c_str());
        return 1;
    }
    qm::app::Program program(argc, argv);
    return program.Run();
}
