// Quillmere on Windows: one window over the interface table; ends when the
// window goes. Builds the Win32 toolkit and the system's seams and hands them
// to the window with the user's settings.
#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "TextCodec.h"
#include "Win32Platform.h"
#include "Win32Toolkit.h"
#include "frmInterfaces.h"

#include <windows.h>

namespace {

constexpr char kProgram[] = "quillmere";

constexpr std::array kOptions = {
    qm::cli::Option{"--help"},
    qm::cli::Option{"--version"},
    // What this run shows beyond the design.
    qm::cli::Option{"--interface", true},
    qm::cli::Option{"--rates"},
};

std::string Help() {
    return std::string(
               "Usage: quillmere [--help | --version]\n"
               "       quillmere [--interface NAME] [--rates]\n"
               "Shows the network interfaces in one window, with a notification-area icon\n"
               "whose tip carries the byte totals.\n"
               "\n") +
           qm::cli::kWindowOptionsHelp +
           "\n"
           "Exit status: 0 the window was closed, 1 an error stopped it (shown in a\n"
           "message box), 2 bad usage.\n";
}

// The answer to the command line, or none when the window is to start with
// what the line asked of it in window.
std::optional<qm::cli::Answer> Answer(const std::vector<std::string>& args,
                                      qm::WindowOptions& window) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return qm::cli::Read(kOptions, static_cast<int>(argv.size()), argv.data(), kProgram, Help(),
                         [&](const qm::cli::Given& g) {
                             if (g.name == "--interface")
                                 window.startInterface = qm::ToU16(g.value);
                             if (g.name == "--rates") window.ratesThisRun = true;
                             return std::string();
                         });
}

// A program of the GUI subsystem has a standard output only where its caller
// handed one over (a pipe, a file); otherwise the answer is a message box.
void Show(const qm::cli::Answer& answer) {
    const HANDLE out = GetStdHandle(answer.exit == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE &&
        WriteFile(out, answer.text.data(), static_cast<DWORD>(answer.text.size()), &written,
                  nullptr))
        return;
    const std::u16string text = qm::ToU16(answer.text);
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()), L"Quillmere",
                MB_OK | (answer.exit == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const auto args = qm::win::CommandLineWords(GetCommandLineW());
    if (!args) {
        qm::win::ShowErrorBox("Quillmere cannot start: cannot read the command line");
        return 1;
    }
    qm::WindowOptions window;
    if (const auto answer = Answer(*args, window)) {
        Show(*answer);
        return answer->exit;
    }
    // What fails before or after the window's handlers (the window class, the
    // window itself) has no handler to stop at: it is shown here, and the
    // program ends with 1.
    try {
        qm::win::Win32Toolkit toolkit;
        window.settings = qm::win::MakeUserSettings();
        window.warn = [](const std::string& line) {
            std::fprintf(stderr, "quillmere: %s\n", line.c_str());
            std::fflush(stderr);
        };
        qm::frmInterfaces form(toolkit,
                               qm::Seams{qm::win::MakeIfTableSource(), qm::win::MakeMessageBox(),
                                         qm::win::MakeAnsiDecoder()},
                               qm::win::MakeDateTimeText(), std::move(window));
        return toolkit.Run(form);
    } catch (const std::exception& e) {
        qm::win::ShowErrorBox(std::string("Quillmere cannot start: ") + e.what());
    } catch (...) {
        qm::win::ShowErrorBox("Quillmere cannot start: unknown error");
    }
    return 1;
}
