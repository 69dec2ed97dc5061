#include "Program.h"

#include <cstdio>

#include <QApplication>

#include "Application.h"
#include "LinuxPlatform.h"
#include "MessageBox.h"
#include "TextCodec.h"
#include "UserSettings.h"

namespace qm::app {

void Warn(const std::string& line) {
    std::fprintf(stderr, "quillmere: %s\n", line.c_str());
    std::fflush(stderr);
}

namespace {

WindowOptions ForTheWindow(const ProgramOptions& options) {
    WindowOptions window{qt::MakeUserSettings(Warn), std::nullopt, options.rates, Warn};
    if (options.interface) window.startInterface = ToU16(*options.interface);
    return window;
}

}  // namespace

Program::Program(int& argc, char** argv, const ProgramOptions& options)
    : m_application(qt::MakeApplication(argc, argv)),
      m_toolkit(),
      m_form(m_toolkit,
             Seams{lnx::MakeIfTableSource(), qt::MakeMessageBox(), lnx::MakeAnsiDecoder()},
             lnx::MakeDateTimeText(), ForTheWindow(options)) {}

Program::~Program() = default;

int Program::Run() {
    return m_toolkit.Run(m_form);
}

}  // namespace qm::app
