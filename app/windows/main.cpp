// Quillmere on Windows: one window over the interface table; ends when the
// window goes. Builds the Win32 toolkit and the system's seams and hands them
// to the window.
#include "Win32Platform.h"
#include "Win32Toolkit.h"
#include "frmInterfaces.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    qm::win::Win32Toolkit toolkit;
    qm::frmInterfaces form(toolkit,
                           qm::Seams{qm::win::MakeIfTableSource(), qm::win::MakeMessageBox(),
                                     qm::win::MakeAnsiDecoder()},
                           qm::win::MakeDateTimeText());
    return toolkit.Run(form);
}
