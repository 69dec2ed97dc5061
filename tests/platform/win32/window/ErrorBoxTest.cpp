// Errors that no handler catches, as a user of a program with a window sees
// them: a message box, and an exit code that says the program failed.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EventBoundary.h"
#include "FormWindow.h"
#include "ProgramFixture.h"
#include "RecordingForm.h"
#include "Win32Screenshot.h"
#include "Win32TestSupport.h"

namespace {

// A system whose interface table cannot be read at all.
class FailingTable final : public qm::IIfTableSource {
  public:
    std::uint32_t GetIfTable(std::uint8_t*, std::uint32_t*, std::uint32_t) override {
        throw std::runtime_error("the interface table cannot be read");
    }
    double BootTime() const override { return 0.0; }
};

struct SeenBox {
    std::wstring caption, text;
    bool errorIcon = false;
    bool windowShown = false;  // the program's window, when the box came
};

std::vector<SeenBox>* g_boxes = nullptr;
const char* g_shot = nullptr;

BOOL CALLBACK NoteIcon(HWND child, LPARAM data) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") == 0 &&
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        *reinterpret_cast<bool*>(data) = true;
    return TRUE;
}

// Notes each of the program's error boxes, shoots the first and closes it.
void CALLBACK CloseBoxes(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(L"#32770", L"Quillmere");
    if (!box || !IsWindowVisible(box)) return;
    SeenBox seen;
    wchar_t text[512] = {};
    GetWindowTextW(box, text, 512);
    seen.caption = text;
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    seen.text = text;
    EnumChildWindows(box, NoteIcon, reinterpret_cast<LPARAM>(&seen.errorIcon));
    HWND window = FindWindowW(qm::win::kWindowClass, nullptr);
    seen.windowShown = window && IsWindowVisible(window);
    if (g_boxes->empty() && g_shot) qm::test::SaveWindowShot(box, g_shot);
    g_boxes->push_back(seen);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

class ErrorBox : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::ResetEventErrors();
        g_boxes = &boxes;
        timer = SetTimer(nullptr, 0, 200, CloseBoxes);
    }
    void TearDown() override {
        KillTimer(nullptr, timer);
        g_boxes = nullptr;
        g_shot = nullptr;
    }
    std::vector<SeenBox> boxes;
    UINT_PTR timer = 0;
};

TEST_F(ErrorBox, AFailingLoadIsShownAndEndsTheProgramWithOne) {
    qm::test::Program p({}, std::make_shared<FailingTable>());
    g_shot = "win32-error-box";
    EXPECT_EQ(p.kit.Run(*p.form), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Quillmere");
    EXPECT_EQ(boxes[0].text, L"Quillmere cannot start: the interface table cannot be read");
    EXPECT_TRUE(boxes[0].errorIcon);
    // It never got as far as showing itself, and nothing of it is left.
    EXPECT_FALSE(boxes[0].windowShown);
    EXPECT_EQ(FindWindowW(qm::win::kWindowClass, nullptr), nullptr);
}

TEST_F(ErrorBox, ALaterErrorIsShownOnceAndTheProgramEndsWithOne) {
    qm::ResetEventErrors();
    qm::test::RecordingForm form;
    qm::win::Win32Toolkit kit;
    int ticks = 0;
    form.inside["Form_Load"] = [&kit] { kit.Show(); };
    form.inside["Timer1_Timer"] = [&] {
        if (++ticks == 8) kit.Unload();
        throw std::runtime_error("boom");
    };
    EXPECT_EQ(kit.Run(form), 1);
    EXPECT_EQ(ticks, 8);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Quillmere: boom (Timer1_Timer)");
    EXPECT_TRUE(boxes[0].windowShown);
}

TEST_F(ErrorBox, AProgramWithoutErrorsEndsWithZeroAndShowsNoBox) {
    qm::test::Program p({qm::test::Adapter(1, "Wine loopback")});
    // The close box, once the window runs.
    const UINT_PTR close = SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        PostMessageW(FindWindowW(qm::win::kWindowClass, nullptr), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(p.kit.Run(*p.form), 0);
    KillTimer(nullptr, close);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
