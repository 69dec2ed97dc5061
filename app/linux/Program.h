#pragma once

#include <memory>

#include "QtToolkit.h"
#include "frmInterfaces.h"

class QApplication;

// The program as it ships on Linux: the Qt application and toolkit, the
// kernel's table over rtnetlink, Qt's message box, the locale's decoder and
// its date-time text, built in that order and handed to the window.
namespace qm::app {

class Program {
  public:
    Program(int& argc, char** argv);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Loads the window and runs until it is unloaded; the exit code.
    int Run();

    const frmInterfaces& Form() const { return m_form; }

  private:
    std::unique_ptr<QApplication> m_application;
    qt::QtToolkit m_toolkit;
    frmInterfaces m_form;
};

}  // namespace qm::app
