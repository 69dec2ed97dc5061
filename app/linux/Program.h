#pragma once

#include <memory>
#include <string>

#include "LinuxDesktop.h"
#include "ProgramOptions.h"
#include "QtToolkit.h"
#include "Seams.h"
#include "frmInterfaces.h"

class QApplication;

// The program as it ships on Linux: the Qt application and toolkit, the
// kernel's table over rtnetlink, Qt's message box, the locale's decoder and
// its date-time text, built in that order and handed to the window with the
// user's settings file and what the command line asked for. The table's first
// read and the desktop libraries' start-up begin first, on threads of their
// own, and run while Qt starts.
namespace qm::app {

// "quillmere: " and the line, on standard error.
void Warn(const std::string& line);

class Program {
  public:
    Program(int& argc, char** argv, const ProgramOptions& options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Loads the window and runs until it is unloaded; the exit code.
    int Run();

    const frmInterfaces& Form() const { return m_form; }

  private:
    qt::StartedAhead m_fonts;
    std::shared_ptr<IIfTableSource> m_source;
    std::unique_ptr<QApplication> m_application;
    qt::StartedAhead m_bus;
    qt::QtToolkit m_toolkit;
    frmInterfaces m_form;
};

}  // namespace qm::app
