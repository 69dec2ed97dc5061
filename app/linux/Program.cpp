#include "Program.h"

#include <QApplication>

#include "Application.h"
#include "LinuxPlatform.h"
#include "MessageBox.h"

namespace qm::app {

Program::Program(int& argc, char** argv)
    : m_application(qt::MakeApplication(argc, argv)),
      m_toolkit(),
      m_form(m_toolkit,
             Seams{lnx::MakeIfTableSource(), qt::MakeMessageBox(), lnx::MakeAnsiDecoder()},
             lnx::MakeDateTimeText()) {}

Program::~Program() = default;

int Program::Run() {
    return m_toolkit.Run(m_form);
}

}  // namespace qm::app
