/*
 * Shows a prompt in a modal Qt box and blocks the caller until it is closed; the application
 * object is ensured first, since no widget can be built without one, and plain text keeps markup
 * literal.
 */
#include "MessageBox.h"

#include <QMessageBox>

#include "Application.h"

namespace qm::qt {

namespace {

class QtMessageBox final : public IMessageBox {
  public:
    void MsgBox(const std::u16string& prompt, const std::u16string& title) override {
        EnsureApplication(nullptr, nullptr);
        QMessageBox box;
        box.setWindowTitle(QString::fromStdU16String(title));
        box.setTextFormat(Qt::PlainText);
        box.setText(QString::fromStdU16String(prompt));
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }
};

}  // namespace

std::shared_ptr<IMessageBox> MakeMessageBox() {
    return std::make_shared<QtMessageBox>();
}

}  // namespace qm::qt
