// Quillmere: one window over the interface table; ends when the window goes.
#include <QApplication>

#include "LinuxPlatform.h"
#include "MessageBox.h"
#include "QtToolkit.h"
#include "Seams.h"
#include "frmInterfaces.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qm::qt::QtToolkit toolkit;
    qm::frmInterfaces form(toolkit,
                           qm::Seams{qm::lnx::MakeIfTableSource(), qm::qt::MakeMessageBox(),
                                     qm::lnx::MakeAnsiDecoder()},
                           qm::lnx::MakeDateTimeText());
    return toolkit.Run(form);
}
