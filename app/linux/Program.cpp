#include "Program.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QTimer>

#include "Application.h"
#include "Displays.h"
#include "FirstReadAhead.h"
#include "LinuxDesktop.h"
#include "LinuxPlatform.h"
#include "MessageBox.h"
#include "PosixPlatform.h"
#include "TextCodec.h"
#include "UserSettings.h"

namespace qm::app {

void Warn(const std::string& line) {
    std::fprintf(stderr, "quillmere: %s\n", line.c_str());
    std::fflush(stderr);
}

namespace {

constexpr std::chrono::milliseconds kTrimAfter{1000};

WindowOptions ForTheWindow(const ProgramOptions& options) {
    WindowOptions window{qt::MakeUserSettings(Warn), std::nullopt, options.rates, Warn};
    if (options.interface) window.startInterface = ToU16(*options.interface);
    return window;
}

// Qt has its own connection now: the display probe's may go.
std::unique_ptr<QApplication> ApplicationOnTheProbedDisplay(int& argc, char** argv,
                                                            qt::StartedAhead& fonts) {
    auto application = qt::MakeApplication(argc, argv);
    qt::ReleaseDisplayProbe();
    fonts.Wait();
    return application;
}

}  // namespace

Program::Program(int& argc, char** argv, const ProgramOptions& options)
    : m_fonts(qt::LoadFontConfig()),
      m_source(std::make_shared<FirstReadAhead>(lnx::MakeIfTableSource())),
      m_application(ApplicationOnTheProbedDisplay(argc, argv, m_fonts)),
      m_bus(qt::OpenSessionBus()),
      m_toolkit(qt::LinuxDesktop()),
      m_form(m_toolkit, Seams{m_source, qt::MakeMessageBox(), posix::MakeAnsiDecoder()},
             posix::MakeDateTimeText(), ForTheWindow(options)) {}

Program::~Program() = default;

int Program::Run() {
    // Start-up leaves freed heap that the steady refresh never reuses: hand
    // it back once the window is up and has read the table a few times.
    QTimer::singleShot(kTrimAfter, [] { malloc_trim(0); });
    return m_toolkit.Run(m_form);
}

}  // namespace qm::app
