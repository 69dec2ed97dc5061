#include "Program.h"

#include <cstdio>

#include <QApplication>

#include "Application.h"
#include "LinuxPlatform.h"
#include "MessageBox.h"
#include "UserSettings.h"

namespace qm::app {

void Warn(const std::string& line) {
    std::fprintf(stderr, "quillmere: %s\n", line.c_str());
    std::fflush(stderr);
}

Program::Program(int& argc, char** argv, RunOptions run)
    : m_application(qt::MakeApplication(argc, argv)),
      m_toolkit(),
      m_form(m_toolkit,
             Seams{lnx::MakeIfTableSource(), qt::MakeMessageBox(), lnx::MakeAnsiDecoder()},
             lnx::MakeDateTimeText(),
             WindowOptions{qt::MakeUserSettings(Warn), std::move(run.interface), run.rates, Warn}) {
}

Program::~Program() = default;

int Program::Run() {
    return m_toolkit.Run(m_form);
}

}  // namespace qm::app
