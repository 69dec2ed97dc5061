// Quillmere: one window over the interface table; ends when the window goes.
#include <cstdio>
#include <variant>

#include "Application.h"
#include "Displays.h"
#include "Program.h"
#include "ProgramOptions.h"

int main(int argc, char** argv) {
    const auto options = qm::app::ReadProgramOptions(argc, argv);
    if (const auto* answer = std::get_if<qm::cli::Answer>(&options)) {
        std::FILE* out = answer->exit == 0 ? stdout : stderr;
        // A write error may show only when the buffer is flushed, so both calls must succeed.
        const bool written = std::fputs(answer->text.c_str(), out) >= 0 && std::fflush(out) == 0;
        // A failed write turns status 0 into 1, but a refusal keeps its 2.
        return written || answer->exit != 0 ? answer->exit : 1;
    }
    // Checked before Program builds the QApplication, which aborts the process when it cannot open
    // a display.
    if (const std::string why = qm::qt::MissingDisplay(argc, argv, qm::qt::CanOpenDisplay);
        !why.empty()) {
        std::fprintf(stderr, "quillmere: %s\n", why.c_str());
        return 1;
    }
    qm::app::Program program(argc, argv, std::get<qm::app::ProgramOptions>(options));
    return program.Run();
}
