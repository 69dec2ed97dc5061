#pragma once

// The behaviours that every toolkit shares with the recording one, as one
// table: each runs on a toolkit and writes a transcript of the handlers
// raised, in order, among marks the steps write themselves. The Qt and the
// Win32 toolkit each run it beside the recording toolkit.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeToolkit.h"
#include "Seams.h"
#include "TextCodec.h"
#include "Toolkit.h"

namespace qm::test {

using qm::IToolkit;
using qm::WindowState;
using Transcript = std::vector<std::string>;

// NULs made visible, so a cell that kept one cannot pass for a shorter text.
inline std::string Printable(const std::u16string& text) {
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
    // The window's title as the window manager gets it.
    virtual std::u16string ShownTitle() = 0;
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
        return column == 0 ? std::u16string(UpToFirstNul(kit.rowTexts.at(row - 1)))
                           : kit.ShownCells().at(row - 1);
    }
    std::u16string ShownComboEntry(int index) override {
        return std::u16string(UpToFirstNul(kit.comboEntries.at(index)));
    }
    std::u16string ShownTitle() override { return std::u16string(UpToFirstNul(kit.formCaption)); }
    void OpenList() override { kit.UserOpensList(); }
    void PickFromOpenList(int index) override { kit.UserPicksFromOpenList(index); }
    void CloseList() override { kit.UserClosesList(); }
    void Settle() override {}

    qm::fake::FakeToolkit kit;
};

// Writes each handler raised into the transcript, with what the toolkit
// reports at that moment.
class TranscriptForm final : public qm::FormHandlers {
  public:
    TranscriptForm(Transcript& out, IToolkit& kit) : m_out(out), m_kit(kit) {}
    bool recording = false;

    void Form_Load() override { Note("Form_Load"); }
    void Form_MouseMove(int, int, float, float) override { Note("Form_MouseMove"); }
    void Form_Resize() override {
        Note("Form_Resize (state " + std::to_string(static_cast<int>(m_kit.GetWindowState())) +
             ")");
    }
    void Form_Unload(int&) override { Note("Form_Unload"); }
    void Timer1_Timer() override { Note("Timer1_Timer"); }
    void Combo1_Click() override {
        Note("Combo1_Click (index " + std::to_string(m_kit.ComboListIndex()) +
             (m_kit.ComboDroppedDown() ? ", list open)" : ")"));
    }
    void cmdExit_Click() override { Note("cmdExit_Click"); }
    void cmdHide_Click() override { Note("cmdHide_Click"); }
    void mPopRestore_Click() override { Note("mPopRestore_Click"); }
    void mPopExit_Click() override { Note("mPopExit_Click"); }

  private:
    void Note(const std::string& line) {
        if (recording) m_out.push_back(line);
    }
    Transcript& m_out;
    IToolkit& m_kit;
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
        for (int i = 0; i < kit.ComboListCount(); ++i) {
            line += ' ';
            line += Printable(rig.ShownComboEntry(i));
        }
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

// The table, in a fixed order.
const std::vector<Behaviour>& Behaviours();

// Binds a fresh form to the rig's toolkit, runs the behaviour, and gives what
// the transcript holds at the end.
Transcript RunBehaviour(Rig& rig, const Behaviour& behaviour);

}  // namespace qm::test
