// Quillmere: one window over the interface table; ends when the window goes.
#include <QApplication>

#include "LinuxPlatform.h"
#include "QtToolkit.h"
#include "Seams.h"
#include "frmInterfaces.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qm::SetDefaultSeams([] {
        return qm::Seams{qm::lnx::MakeIfTableSource(), qm::qt::MakeMessageBox(),
                         qm::lnx::MakeAnsiDecoder()};
    });
    qm::qt::QtToolkit toolkit;
    qm::frmInterfaces form(toolkit);
    return toolkit.Run(form);
}
