// The Win32 toolkit as a third peer of the recording and the Qt toolkits: the
// shared table of behaviours runs on it and on the recording toolkit.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FormWindow.h"
#include "ToolkitParity.h"
#include "Trace.h"
#include "Win32TestSupport.h"
#include "Win32Toolkit.h"

namespace {

using namespace qm::test;
using qm::win::ControlId;

class Win32Rig final : public Rig {
  public:
    IToolkit& Kit() override { return kit; }
    // Without Load: no timer tick joins the transcript.
    void Bind(qm::FormHandlers& form) override { kit.Create(form); }
    int ShownRows() override {
        return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
    }
    std::u16string ShownCell(int row, int column) override {
        return qm::win::FromWide(qm::test::ListCellText(List(), row - 1, column));
    }
    std::u16string ShownComboEntry(int index) override {
        wchar_t text[256] = {};
        SendMessageW(Combo(), CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text));
        return qm::win::FromWide(text);
    }
    std::u16string ShownTitle() override {
        wchar_t text[256] = {};
        GetWindowTextW(kit.Window()->Window(), text, 256);
        return qm::win::FromWide(text);
    }
    void OpenList() override { SendMessageW(Combo(), CB_SHOWDROPDOWN, TRUE, 0); }
    // With the keyboard, as a user would: arrows to the entry, then Return.
    void PickFromOpenList(int index) override {
        int at = static_cast<int>(SendMessageW(Combo(), CB_GETCURSEL, 0, 0));
        for (; at < index; ++at) Key(VK_DOWN);
        for (; at > index; --at) Key(VK_UP);
        Key(VK_RETURN);
    }
    void CloseList() override { Key(VK_ESCAPE); }
    void Settle() override { PumpFor(100); }

    qm::win::Win32Toolkit kit;

  private:
    HWND Combo() { return kit.Window()->Control(qm::win::kIdCombo1); }
    HWND List() { return kit.Window()->Control(qm::win::kIdLvInterfaceInfo); }
    void Key(UINT vk) {
        SendMessageW(Combo(), WM_KEYDOWN, vk, 1);
        SendMessageW(Combo(), WM_KEYUP, vk, 0xC0000001);
    }
};

QM_TOOLKIT_PARITY("Win32", Win32Rig);

}  // namespace
