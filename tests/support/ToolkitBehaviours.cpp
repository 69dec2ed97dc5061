/*
 * Runs scripted steps on a toolkit and returns the transcript they leave, and holds the table of
 * those scripts with the lines each must give. RunBehaviour binds a TranscriptForm to the rig; the
 * form and the steps append to the same Transcript, so a handler line's place among the marks
 * shows when it was raised. Nothing here compares the result with a row's expected lines; the
 * caller has both.
 */
#include "ToolkitBehaviours.h"

namespace qm::test {

namespace {

const std::vector<Behaviour> kBehaviours = {
    {"SettingTheIndexClicksBeforeItReturns",
     [](Steps& s) {
         s.Entries({u"lo", u"eth0"});
         // Set marks the transcript before and after the call, so the click falls between the
         // marks only if it is raised before SetComboListIndex returns; a queued click would land
         // after "after set".
         s.Set(1);
         s.Index();
     },
     {"before set 1", "Combo1_Click (index 1)", "after set", "index 1"}},

    {"SettingTheSelectedIndexAgainClicksAgain",
     [](Steps& s) {
         s.Entries({u"lo", u"eth0"});
         s.Set(0);
         // The index is already 0, so a toolkit that raises the click only on a change would miss
         // the second one.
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
         // -1 clears the selection and is accepted. Settling afterwards lets any queued click
         // arrive, where it would show as an extra line.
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
         // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end. The
         // refusal must leave the earlier selection at 0.
         s.Set(2);
         s.rig.Settle();
         s.Index();
     },
     {"before set 2", "refused: invalid property value", "after set", "index 0"}},

    {"RowsKeepTheirInsertionOrder",
     [](Steps& s) {
         s.Columns();
         // The labels are out of alphabetical order, so a list that sorted itself would show. The
         // values are then set in the order 3, 1, 2 to prove that each goes to its row by number.
         for (const char16_t* label : {u"Zeta", u"Alpha", u"Mu"}) s.kit.AddRow(label);
         s.kit.ListItems().SetSubItem(3, u"mu value");
         s.kit.ListItems().SetSubItem(1, u"zeta value");
         s.kit.ListItems().SetSubItem(2, u"alpha value");
         s.Rows();
     },
     {"count 3, shown 3", "row 1: Zeta | zeta value", "row 2: Alpha | alpha value",
      "row 3: Mu | mu value"}},

    {"RemovingARowMovesTheRowsBehindItUp",
     [](Steps& s) {
         s.Columns();
         for (const char16_t* label : {u"a", u"b", u"c", u"d"}) s.kit.AddRow(label);
         for (int row = 1; row <= 4; ++row)
             s.kit.ListItems().SetSubItem(row, std::u16string(1, u'0' + row));
         // Rows count from 1. Removing 4 and then 2 leaves a and c, and c moves from row 3 to row
         // 2 with its value "3". Row 3 is then past the end; that throws std::out_of_range, which
         // Refused does not catch, hence the try block here.
         s.kit.RemoveRow(4);
         s.kit.RemoveRow(2);
         s.Rows();
         try {
             s.kit.RemoveRow(3);
             s.Mark("accepted");
         } catch (const std::out_of_range& e) {
             s.Mark(std::string("refused: ") + e.what());
         }
     },
     {"count 2, shown 2", "row 1: a | 1", "row 2: c | 3", "refused: invalid index"}},

    {"ACellShowsItsTextUpToTheFirstNul",
     [](Steps& s) {
         s.Columns();
         s.kit.AddRow(u"Description");
         s.kit.AddRow(u"Physical address");
         // The length is passed because a string built from the pointer alone would end at the
         // NUL: three characters, the NUL and three more make 7.
         s.kit.ListItems().SetSubItem(1, std::u16string(u"abc\0def", 7));
         s.kit.ListItems().SetSubItem(2, std::u16string(u"\0abc", 4));
         s.Rows();
         // A shorter text replaces the longer one whole.
         s.kit.ListItems().SetSubItem(1, u"x");
         s.Rows();
     },
     {"count 2, shown 2", "row 1: Description | abc", "row 2: Physical address | ",
      "count 2, shown 2", "row 1: Description | x", "row 2: Physical address | "}},

    {"TheTitleIsTheDesignsUntilTheWindowSetsAnother",
     [](Steps& s) {
         s.Mark("title " + Printable(s.rig.ShownTitle()));
         s.kit.SetFormCaption(u"Cannot read interfaces - Network Interfaces Information");
         s.Mark("title " + Printable(s.rig.ShownTitle()));
         s.kit.SetFormCaption(std::u16string(u"Quill\0mere", 10));
         s.Mark("title " + Printable(s.rig.ShownTitle()));
         s.kit.SetFormCaption(u"Network Interfaces Information");
         s.Mark("title " + Printable(s.rig.ShownTitle()));
     },
     {"title Network Interfaces Information",
      "title Cannot read interfaces - Network Interfaces Information", "title Quill",
      "title Network Interfaces Information"}},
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
         // Inserting before the selected b moves it from index 1 to 2.
         s.kit.ComboInsertItem(0, u"x");
         s.List();
         // Index 3 equals the count, which appends and leaves b at 2. Inserting at 2, b's own
         // place, then pushes it to 3.
         s.kit.ComboInsertItem(3, std::u16string(u"y\0z", 3));
         s.kit.ComboInsertItem(2, u"m");
         s.List();
         // Five entries accept insertions at 0 to 5, so 6 and -1 lie just outside on either side.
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
         // The selected c moves from index 2 to 1 when the entry before it goes. Removing d,
         // behind it, changes nothing; removing c itself gives -1 instead of selecting a
         // neighbour.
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
         // Read before settling, so the list must count as closed as soon as the user closes it.
         // No click line is expected, since nothing was picked.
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
         // Combo1_Click adds "list open" to its line if the list is still dropped down at that
         // moment; the expected line without it proves that the list closed first.
         s.rig.PickFromOpenList(2);
         s.rig.Settle();
         s.Open();
         s.Index();
     },
     {"Combo1_Click (index 2)", "list closed", "index 2"}},

    {"MinimizeThenNormalResizesOncePerChange",
     [](Steps& s) {
         // Recording is already on, so a resize raised by merely showing the window would appear
         // before the first mark.
         s.kit.Show();
         s.rig.Settle();
         s.Mark("minimize");
         s.kit.SetWindowState(WindowState::Minimized);
         // The state is read before settling, so the resize must arrive before SetWindowState
         // returns, and the handler must already see the new state.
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
         // Restoring and showing are two calls but may raise only one resize between them.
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

}  // namespace

// The table is filled during dynamic initialization, so static initializers in other source files
// cannot count on its contents.
const std::vector<Behaviour>& Behaviours() {
    return kBehaviours;
}

// Needs a rig whose toolkit is still empty, as nothing here clears entries or rows left by an
// earlier run.
Transcript RunBehaviour(Rig& rig, const Behaviour& behaviour) {
    Transcript out;
    TranscriptForm form(out, rig.Kit());
    rig.Bind(form);
    rig.Settle();
    // Recording starts only after binding has settled, which keeps Form_Load and anything else
    // raised by the binding out of the transcript.
    form.recording = true;
    Steps steps{rig, out, rig.Kit()};
    behaviour.run(steps);
    // Handlers still queued after the last step must arrive while the form exists, so that they
    // count in the result.
    rig.Settle();
    return out;
}

}  // namespace qm::test
