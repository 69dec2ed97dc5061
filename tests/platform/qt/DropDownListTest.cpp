// The interface list's own model against a plain combo box's: the same steps
// leave the same entries, choice and popup rows, and typing finds the same entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTest>

#include "Application.h"
#include "DropDownList.h"

namespace {

using qm::qt::DropDownList;

struct Step {
    const char* name;
    // Takes the base class, so one function drives both lists through the same QComboBox calls and
    // any difference comes from what lies beneath them.
    std::function<void(QComboBox&)> apply;
};

std::string Seen(QComboBox& c) {
    std::string out = std::to_string(c.count()) + " entries, index " +
                      std::to_string(c.currentIndex()) + " \"" + c.currentText().toStdString() +
                      "\":";
    for (int i = 0; i < c.count(); ++i) out += " " + c.itemText(i).toStdString();
    // Counted through the popup's view rather than the combo box, to show that the open list has
    // the same rows.
    out += " | popup rows " + std::to_string(c.view()->model()->rowCount());
    return out;
}

TEST(DropDownList, StepsLeaveTheEntriesAndChoiceThatAPlainComboBoxHas) {
    qm::qt::EnsureApplication(nullptr, nullptr);
    // The steps build on each other, so their order matters. With index 2 chosen, inserting at 1
    // moves the choice to 3, which is why the rename addresses 3; removing entry 0 then moves it
    // back to 2.
    const std::vector<Step> steps = {
        {"the first entry added", [](QComboBox& c) { c.addItem("lo: loopback"); }},
        {"more added",
         [](QComboBox& c) {
             for (const char* t : {"qa0: veth", "qb0: veth", "qd0: bridge"}) c.addItem(t);
         }},
        {"one chosen", [](QComboBox& c) { c.setCurrentIndex(2); }},
        {"one inserted before it", [](QComboBox& c) { c.insertItem(1, "qa1: veth"); }},
        {"the chosen one renamed", [](QComboBox& c) { c.setItemText(3, "qz0: veth"); }},
        {"one before it removed", [](QComboBox& c) { c.removeItem(0); }},
        {"the chosen one removed", [](QComboBox& c) { c.removeItem(c.currentIndex()); }},
        {"none chosen", [](QComboBox& c) { c.setCurrentIndex(-1); }},
        {"typed to", [](QComboBox& c) { QTest::keyClicks(&c, "qd"); }},
        {"an entry inserted at the end", [](QComboBox& c) { c.insertItem(c.count(), "x"); }},
        {"all removed",
         [](QComboBox& c) {
             while (c.count() > 0) c.removeItem(0);
         }},
        {"one added to the empty list", [](QComboBox& c) { c.addItem("lo: loopback"); }},
    };
    // Declared before the two lists so that it is destroyed after them; they leave their parent
    // first, and it does not try to delete objects on the stack.
    QWidget window;
    DropDownList own(&window);
    QComboBox plain(&window);
    own.setGeometry(0, 0, 200, 24);
    plain.setGeometry(0, 30, 200, 24);
    window.show();
    // A plain combo box starts with a QStandardItemModel. If the other list had one too, the
    // comparison would only set Qt's model against itself.
    ASSERT_NE(qobject_cast<QStandardItemModel*>(plain.model()), nullptr);
    ASSERT_EQ(qobject_cast<QStandardItemModel*>(own.model()), nullptr)
        << "not the list's own model";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(own);
        step.apply(plain);
        EXPECT_EQ(Seen(own), Seen(plain));
        // findText gives -1 where the entry is absent, as after the first step and once all are
        // removed, so both lists must also agree on a miss.
        EXPECT_EQ(own.findText("qd0: bridge"), plain.findText("qd0: bridge"));
    }
}

}  // namespace
