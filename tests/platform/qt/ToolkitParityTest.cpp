// The recording toolkit stands in for the Qt one in the window's tests, so the
// two must agree wherever the window relies on them: the shared table of
// behaviours runs on both.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTreeWidget>

#include "EventLoopSteps.h"
#include "FormWindow.h"
#include "QtToolkit.h"
#include "RecordingForm.h"
#include "ToolkitParity.h"

namespace {

using namespace qm::test;

class QtRig final : public Rig {
  public:
    IToolkit& Kit() override { return kit; }
    // Without Load: no timer tick joins the transcript.
    void Bind(qm::FormHandlers& form) override { kit.Create(form); }
    int ShownRows() override { return Tree()->topLevelItemCount(); }
    std::u16string ShownCell(int row, int column) override {
        return Tree()->topLevelItem(row - 1)->text(column).toStdU16String();
    }
    std::u16string ShownComboEntry(int index) override {
        return kit.Window()->Combo1->itemText(index).toStdU16String();
    }
    std::u16string ShownTitle() override { return kit.Window()->windowTitle().toStdU16String(); }
    void OpenList() override { kit.Window()->Combo1->showPopup(); }
    void PickFromOpenList(int index) override {
        QAbstractItemView* view = kit.Window()->Combo1->view();
        view->setCurrentIndex(view->model()->index(index, 0));
        Press(view, Qt::Key_Return);
    }
    void CloseList() override { Press(kit.Window()->Combo1->view(), Qt::Key_Escape); }
    void Settle() override { qm::test::SpinFor(100); }

  private:
    static void Press(QWidget* target, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    QTreeWidget* Tree() {
        // Found by name, as a user's accessibility tool would find it.
        auto* tree = kit.Window()->findChild<QTreeWidget*>(QStringLiteral("lvInterfaceInfo"));
        if (!tree) throw std::logic_error("no lvInterfaceInfo");
        return tree;
    }

    struct Offscreen {
        Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
    } m_offscreen;

  public:
    qm::qt::QtToolkit kit;
};

QM_TOOLKIT_PARITY("Qt", QtRig);

}  // namespace
