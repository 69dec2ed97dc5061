// The recording toolkit stands in for the Qt one in the window's tests, so the
// two must agree wherever the window relies on them. Each behaviour runs on
// both and writes one transcript: the handlers raised, in order, among marks
// the steps write themselves.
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

#include "FakeToolkit.h"
#include "FormWindow.h"
#include "QtToolkit.h"
#include "RecordingForm.h"
#include "Seams.h"
#include "TextCodec.h"
#include "Toolkit.h"

namespace {

using qm::IToolkit;
using qm::WindowState;
using Transcript = std::vector<std::string>;

// NULs made visible, so a cell that kept one cannot pass for a shorter text.
std::string Printable(const std::u16string& text) {
    std::string out;
    for (char c : qm::ToUtf8(text)) out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

// A toolkit under test and a look at what it shows, not at what it was given.
class Rig {
  public:
    virtual ~Rig() = default;
    virtual IToolkit& Kit() = 0;
    // Binds the handlers; raises nothing the transcript keeps.
    virtual void Bind(qm::FormHandlers& form) = 0;
    virtual int ShownRows() = 0;
    // column 0 is the row's label, column 1 its value.
    virtual std::u16string ShownCell(int row, int column) = 0;
    virtual std::u16string ShownComboEntry(int index) = 0;
    // The user opens the drop-down list, picks an entry from it with the
    // keyboard, or closes it again without a pick.
    virtual void OpenList() = 0;
    virtual void PickFromOpenList(int index) = 0;
    virtual void CloseList() = 0;
    // Lets whatever the toolkit queued arrive.
    virtual void Settle() = 0;
};

class FakeRig final : public Rig {
  public:
    IToolkit& Kit() override { return kit; }
    void Bind(qm::FormHandlers& form) override { kit.Load(form); }
    int ShownRows() override { return static_cast<int>(kit.ShownCells().size()); }
    std::u16string ShownCell(int row, int column) override {
        return column == 0 ? qm::fake::Shown(kit.rowTexts.at(row - 1))
                           : kit.ShownCells().at(row - 1);
    }
    std::u16string ShownComboEntry(int index) override {
        return qm::fake::Shown(kit.comboEntries.at(index));
    }
    void OpenList() override { kit.UserOpensList(); }
    void PickFromOpenList(int index) override { kit.UserPicksFromOpenList(index); }
    void CloseList() override { kit.UserClosesList(); }
    void Settle() override {}

    qm::fake::FakeToolkit kit;
};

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
    } offscreen_;

  public:
    qm::qt::QtToolkit kit;
};

// Writes each handler raised into the transcript, with what the toolkit
// reports at that moment.
class TranscriptForm final : public qm::FormHandlers {
  public:
    TranscriptForm(Transcript& out, IToolkit& kit) : out_(out), kit_(kit) {}
    bool recording = false;

    void Form_Load() override { Note("Form_Load"); }
    void Form_MouseMove(int, int, float, float) override { Note("Form_MouseMove"); }
    void Form_Resize() override {
        Note("Form_Resize (state " + std::to_string(static_cast<int>(kit_.GetWindowState())) + ")");
    }
    void Form_Unload(int&) override { Note("Form_Unload"); }
    void Timer1_Timer() override { Note("Timer1_Timer"); }
    void Combo1_Click() override {
        Note("Combo1_Click (index " + std::to_string(kit_.ComboListIndex()) +
             (kit_.ComboDroppedDown() ? ", list open)" : ")"));
    }
    void cmdExit_Click() override { Note("cmdExit_Click"); }
    void cmdHide_Click() override { Note("cmdHide_Click"); }
    void mPopRestore_Click() override { Note("mPopRestore_Click"); }
    void mPopExit_Click() override { Note("mPopExit_Click"); }

  private:
    void Note(const std::string& line) {
        if (recording) out_.push_back(line);
    }
    Transcript& out_;
    IToolkit& kit_;
};

// What a step can do besides calling the toolkit: mark the transcript and
// read back what the toolkit shows.
struct Steps {
    Rig& rig;
    Transcript& out;
    IToolkit& kit;

    void Mark(const std::string& line) { out.push_back(line); }
    void Index() { Mark("index " + std::to_string(kit.ComboListIndex())); }
    void Open() { Mark(kit.ComboDroppedDown() ? "list open" : "list closed"); }
    void List() {
        std::string line = "entries";
        for (int i = 0; i < kit.ComboListCount(); ++i)
            line += " " + Printable(rig.ShownComboEntry(i));
        Mark(line + ", index " + std::to_string(kit.ComboListIndex()));
    }
    void Refused(const std::function<void()>& call) {
        try {
            call();
            Mark("accepted");
        } catch (const std::invalid_argument& e) {
            Mark(std::string("refused: ") + e.what());
        }
    }
    void State() { Mark("state " + std::to_string(static_cast<int>(kit.GetWindowState()))); }
    void Rows() {
        Mark("count " + std::to_string(kit.ListItems().Count()) + ", shown " +
             std::to_string(rig.ShownRows()));
        for (int row = 1; row <= rig.ShownRows(); ++row)
            Mark("row " + std::to_string(row) + ": " + Printable(rig.ShownCell(row, 0)) + " | " +
                 Printable(rig.ShownCell(row, 1)));
    }
    void Set(int index) {
        Mark("before set " + std::to_string(index));
        try {
            kit.SetComboListIndex(index);
        } catch (const std::invalid_argument& e) {
            Mark(std::string("refused: ") + e.what());
        } catch (const std::exception& e) {
            Mark(std::string("other error: ") + e.what());
        }
        Mark("after set");
    }
    void Columns() {
        kit.AddColumn(u"Parameter", 3000);
        kit.AddColumn(u"Value", 1600);
    }
    void Entries(std::initializer_list<const char16_t*> texts) {
        for (const char16_t* t : texts) kit.ComboAddItem(t);
    }
};

struct Behaviour {
    const char* name;
    std::function<void(Steps&)> run;
    Transcript expected;
};

const Behaviour kBehaviours[] = {
    {"SettingTheIndexClicksBeforeItReturns",
     [](Steps& s) {
         s.Entries({u"lo", u"eth0"});
         s.Set(1);
         s.Index();
     },
     {"before set 1", "Combo1_Click (index 1)", "after set", "index 1"}},

    {"SettingTheSelectedIndexAgainClicksAgain",
     [](Steps& s) {
         s.Entries({u"lo", u"eth0"});
         s.Set(0);
         s.Set(0);
     },
     {"before set 0", "Combo1_Click (index 0)", "after set", "before set 0",
      "Combo1_Click (index 0)", "after set"}},

    {"SelectingQuietlyRaisesNothing",
     [](Steps& s) {
         s.Entries({u"lo", u"eth0"});
         s.kit.SetComboListIndexQuietly(1);
         s.Index();
         s.kit.SetComboListIndexQuietly(1);
         s.kit.SetComboListIndexQuietly(0);
         s.Index();
         s.kit.SetComboListIndexQuietly(-1);
         s.rig.Settle();
         s.Index();
     },
     {"index 1", "index 0", "index -1"}},

    {"AnEmptyListRefusesIndexZero",
     [](Steps& s) {
         s.Set(0);
         s.rig.Settle();
         s.Index();
     },
     {"before set 0", "refused: invalid property value", "after set", "index -1"}},

    {"IndexEqualToTheCountIsRefused",
     [](Steps& s) {
         s.Entries({u"lo", u"eth0"});
         s.kit.SetComboListIndexQuietly(0);
         s.Set(2);
         s.rig.Settle();
         s.Index();
     },
     {"before set 2", "refused: invalid property value", "after set", "index 0"}},

    {"AClearedListRefusesItsOldIndex",
     [](Steps& s) {
         s.Entries({u"lo"});
         s.kit.SetComboListIndexQuietly(0);
         s.kit.ComboClear();
         s.Index();
         s.Set(0);
     },
     {"index -1", "before set 0", "refused: invalid property value", "after set"}},

    {"RowsKeepTheirInsertionOrder",
     [](Steps& s) {
         s.Columns();
         for (const char16_t* label : {u"Zeta", u"Alpha", u"Mu"}) s.kit.AddRow(label);
         s.kit.ListItems().SetSubItem(3, u"mu value");
         s.kit.ListItems().SetSubItem(1, u"zeta value");
         s.kit.ListItems().SetSubItem(2, u"alpha value");
         s.Rows();
     },
     {"count 3, shown 3", "row 1: Zeta | zeta value", "row 2: Alpha | alpha value",
      "row 3: Mu | mu value"}},

    {"ACellShowsItsTextUpToTheFirstNul",
     [](Steps& s) {
         s.Columns();
         s.kit.AddRow(u"Description");
         s.kit.AddRow(u"Physical address");
         s.kit.ListItems().SetSubItem(1, std::u16string(u"abc\0def", 7));
         s.kit.ListItems().SetSubItem(2, std::u16string(u"\0abc", 4));
         s.Rows();
         // A shorter text replaces the longer one whole.
         s.kit.ListItems().SetSubItem(1, u"x");
         s.Rows();
     },
     {"count 2, shown 2", "row 1: Description | abc", "row 2: Physical address | ",
      "count 2, shown 2", "row 1: Description | x", "row 2: Physical address | "}},

    {"AComboEntryShowsItsTextUpToTheFirstNul",
     [](Steps& s) {
         s.kit.ComboAddItem(std::u16string(u"Intel\0rest", 10));
         s.kit.ComboAddItem(u"lo");
         s.Mark("entries " + std::to_string(s.kit.ComboListCount()));
         for (int i = 0; i < s.kit.ComboListCount(); ++i)
             s.Mark("entry " + std::to_string(i) + ": " + Printable(s.rig.ShownComboEntry(i)));
     },
     {"entries 2", "entry 0: Intel", "entry 1: lo"}},

    {"InsertingKeepsTheSelectedEntrySelected",
     [](Steps& s) {
         s.Entries({u"a", u"b"});
         s.kit.SetComboListIndexQuietly(1);
         s.kit.ComboInsertItem(0, u"x");
         s.List();
         s.kit.ComboInsertItem(3, std::u16string(u"y\0z", 3));
         s.kit.ComboInsertItem(2, u"m");
         s.List();
         s.Refused([&] { s.kit.ComboInsertItem(6, u"far"); });
         s.Refused([&] { s.kit.ComboInsertItem(-1, u"before"); });
         s.rig.Settle();
         s.List();
     },
     {"entries x a b, index 2", "entries x a m b y, index 3", "refused: invalid property value",
      "refused: invalid property value", "entries x a m b y, index 3"}},

    {"InsertingIntoAListWithoutSelectionSelectsNothing",
     [](Steps& s) {
         s.kit.ComboInsertItem(0, u"a");
         s.kit.ComboInsertItem(0, u"b");
         s.rig.Settle();
         s.List();
     },
     {"entries b a, index -1"}},

    {"RemovingTheSelectedEntryLeavesNoSelection",
     [](Steps& s) {
         s.Entries({u"a", u"b", u"c", u"d"});
         s.kit.SetComboListIndexQuietly(2);
         s.kit.ComboRemoveItem(0);
         s.List();
         s.kit.ComboRemoveItem(2);
         s.List();
         s.kit.ComboRemoveItem(1);
         s.rig.Settle();
         s.List();
         s.Refused([&] { s.kit.ComboRemoveItem(1); });
         s.kit.ComboRemoveItem(0);
         s.List();
     },
     {"entries b c d, index 1", "entries b c, index 1", "entries b, index -1",
      "refused: invalid property value", "entries, index -1"}},

    {"RenamingAnEntryKeepsTheSelection",
     [](Steps& s) {
         s.Entries({u"a", u"b"});
         s.kit.SetComboListIndexQuietly(1);
         s.kit.ComboSetItemText(1, std::u16string(u"b2\0tail", 7));
         s.kit.ComboSetItemText(0, u"a2");
         s.List();
         s.Refused([&] { s.kit.ComboSetItemText(2, u"none"); });
     },
     {"entries a2 b2, index 1", "refused: invalid property value"}},

    {"TheListIsDroppedDownFromOpeningUntilItCloses",
     [](Steps& s) {
         s.Entries({u"a", u"b"});
         s.kit.SetComboListIndexQuietly(0);
         s.Open();
         s.rig.OpenList();
         s.rig.Settle();
         s.Open();
         s.rig.CloseList();
         s.Open();
         s.rig.Settle();
         s.Open();
         s.Index();
     },
     {"list closed", "list open", "list closed", "list closed", "index 0"}},

    {"APickFromTheOpenListClosesItBeforeTheClick",
     [](Steps& s) {
         s.Entries({u"a", u"b", u"c"});
         s.kit.SetComboListIndexQuietly(0);
         s.rig.OpenList();
         s.rig.Settle();
         s.rig.PickFromOpenList(2);
         s.rig.Settle();
         s.Open();
         s.Index();
     },
     {"Combo1_Click (index 2)", "list closed", "index 2"}},

    {"MinimizeThenNormalResizesOncePerChange",
     [](Steps& s) {
         s.kit.Show();
         s.rig.Settle();
         s.Mark("minimize");
         s.kit.SetWindowState(WindowState::Minimized);
         s.State();
         s.rig.Settle();
         s.Mark("minimize again");
         s.kit.SetWindowState(WindowState::Minimized);
         s.rig.Settle();
         s.Mark("normal");
         s.kit.SetWindowState(WindowState::Normal);
         s.State();
         s.rig.Settle();
         s.Mark("normal again");
         s.kit.SetWindowState(WindowState::Normal);
         s.rig.Settle();
         s.State();
     },
     {"minimize", "Form_Resize (state 1)", "state 1", "minimize again", "normal",
      "Form_Resize (state 0)", "state 0", "normal again", "state 0"}},

    // The window hides itself when minimized and restores while hidden.
    {"RestoringAHiddenWindowResizesOnce",
     [](Steps& s) {
         s.kit.Show();
         s.rig.Settle();
         s.kit.SetWindowState(WindowState::Minimized);
         s.kit.Hide();
         s.rig.Settle();
         s.Mark("restore");
         s.kit.SetWindowState(WindowState::Normal);
         s.kit.Show();
         s.rig.Settle();
         s.State();
     },
     {"Form_Resize (state 1)", "restore", "Form_Resize (state 0)", "state 0"}},

    {"AStateChangeWhileNeverShownResizes",
     [](Steps& s) {
         s.kit.SetWindowState(WindowState::Minimized);
         s.rig.Settle();
         s.kit.SetWindowState(WindowState::Normal);
         s.rig.Settle();
         s.State();
     },
     {"Form_Resize (state 1)", "Form_Resize (state 0)", "state 0"}},
};

struct Kind {
    const char* name;
    std::function<std::unique_ptr<Rig>()> make;
};

const Kind kKinds[] = {
    {"Fake", [] { return std::make_unique<FakeRig>(); }},
    {"Qt", [] { return std::make_unique<QtRig>(); }},
};

class Parity : public ::testing::TestWithParam<std::tuple<Kind, Behaviour>> {};

TEST_P(Parity, Transcript) {
    const auto& [kind, behaviour] = GetParam();
    std::unique_ptr<Rig> rig = kind.make();
    Transcript out;
    TranscriptForm form(out, rig->Kit());
    rig->Bind(form);
    rig->Settle();
    form.recording = true;
    Steps steps{*rig, out, rig->Kit()};
    behaviour.run(steps);
    rig->Settle();
    EXPECT_EQ(out, behaviour.expected);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, Parity,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kBehaviours)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
