#pragma once

class QApplication;

namespace qm::qt {

// The process's one application object, made on first use: the toolkit, its
// message boxes and tests share it. argc may be null (a default name is used).
QApplication* EnsureApplication(int* argc, char** argv);

}  // namespace qm::qt
