// Quillmere: one window over the interface table; ends when the window goes.
#include "Program.h"

int main(int argc, char** argv) {
    qm::app::Program program(argc, argv);
    return program.Run();
}
