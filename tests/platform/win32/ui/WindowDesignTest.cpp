// The window's controls at their design places, converted with the screen's
// own twips per pixel. Run once per resolution: QM_DPI names it, and the test
// program starts itself again under Wine with the screen set to it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Design.h"
#include "FormWindow.h"
#include "SystemMetrics.h"
#include "Win32Screenshot.h"
#include "Win32TestSupport.h"
#include "Win32Toolkit.h"

namespace {

using namespace qm::win;
using qm::design::ToPixels;
using qm::design::Twips;

// Creates the window and compares its controls with a table of their design places in twips,
// converted to pixels with the window's own twips per pixel. main starts the work: when the
// screen's resolution differs from QM_DPI, or from 96 without it, RunAtResolution writes the
// wanted value to the registry, runs the same command line in a child process and restores the
// value. The child finds the resolution in place and runs the tests. Each of them gets a window
// that is created but not loaded; places, fonts and styles are read back from Windows.
UINT Wanted() {
    const char* v = std::getenv("QM_DPI");
    return v ? static_cast<UINT>(std::atoi(v)) : 96;
}

// GetWindowRect answers in screen coordinates; mapping the rectangle as two points turns it into
// the parent's client pixels. The parent is the main window even for controls shown inside a
// frame, which is why the tests add the frame's corner.
RECT PlaceInClient(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Gives the face the control's font asks for, which need not be the one drawn; out, if given,
// receives the whole LOGFONT.
std::wstring FaceOf(HWND control, LOGFONTW* out = nullptr) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    if (out) *out = lf;
    return lf.lfFaceName;
}

std::wstring TextOf(HWND control) {
    wchar_t text[128] = {};
    GetWindowTextW(control, text, 128);
    return text;
}

// SetUp creates the window without Load, so no load handler runs and the captions are still the
// design's. tpp is read after Create, from the window that now exists, and replaces the initial
// 15.
class Design : public ::testing::Test {
  protected:
    void SetUp() override {
        kit.Create(form);
        tpp = kit.TwipsPerPixelX();
    }
    HWND Control(ControlId id) { return kit.Window()->Control(id); }
    int Px(double twips) const { return ToPixels(twips, tpp); }

    Win32Toolkit kit;
    qm::test::RecordingForm form;
    double tpp = 15;
};

TEST_F(Design, TheScreensResolutionGivesTheTwipsPerPixel) {
    EXPECT_EQ(DpiOf(kit.Window()->Window()), Wanted());
    EXPECT_DOUBLE_EQ(tpp, 1440.0 / Wanted());
}

// A control's expected place. Controls are placed relative to their frame, so frame and place are
// added before Px converts the sum; with kWindow's zeros the same sum serves controls outside a
// frame.
struct Place {
    const char* name;
    ControlId id;
    Twips frame;  // the container's place; the window's is all zero
    Twips place;
};

// The design table, in twips, relative to each control's container.
constexpr Twips kWindow{0, 0, 0, 0};
// Left, top, width and height. Each frame serves twice: as its own place in kPlaces and as the
// origin of the controls inside it.
constexpr Twips kFrame1{120, 120, 4935, 615};
constexpr Twips kFrame2{120, 840, 4935, 5295};
constexpr Twips kFrame3{120, 6240, 4935, 855};

const Place kPlaces[] = {
    {"cmdHide", kIdCmdHide, kWindow, {5160, 240, 1215, 375}},
    {"cmdExit", kIdCmdExit, kWindow, {5160, 720, 1215, 375}},
    {"Frame1", kIdFrame1, kWindow, kFrame1},
    {"Frame2", kIdFrame2, kWindow, kFrame2},
    {"Frame3", kIdFrame3, kWindow, kFrame3},
    {"lvInterfaceInfo", kIdLvInterfaceInfo, kFrame2, {120, 240, 4695, 4935}},
    {"Image1", kIdImage1, kFrame3, {240, 240, 480, 480}},
};
const Place kCombo1{"Combo1", kIdCombo1, kFrame1, {120, 240, 4695, 315}};
// Labels that size themselves, and value labels that may grow to the right:
// their corner is the design's.
const Place kLabel1{"Label1", kIdLabel1, kFrame3, {1800, 240, 1125, 195}};
const Place kLabel2{"Label2", kIdLabel2, kFrame3, {1800, 480, 825, 195}};
const Place kLblRecv{"lblRecv", kIdLblRecv, kFrame3, {3000, 240, 975, 255}};
const Place kLblSent{"lblSent", kIdLblSent, kFrame3, {3000, 480, 975, 255}};

TEST_F(Design, EveryControlSitsAtItsDesignPlace) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        // For lvInterfaceInfo at 96 dpi: left (120 + 120) / 15 = 16, top (840 + 240) / 15 = 72,
        // width 4695 / 15 = 313, height 4935 / 15 = 329.
        const RECT r = PlaceInClient(Control(p.id));
        EXPECT_EQ(r.left, Px(p.frame.left + p.place.left));
        EXPECT_EQ(r.top, Px(p.frame.top + p.place.top));
        EXPECT_EQ(r.right - r.left, Px(p.place.width));
        EXPECT_EQ(r.bottom - r.top, Px(p.place.height));
    }
}

// They keep their place and grow to the right when the font needs more room
// for "000 000 000" than the design gives.
TEST_F(Design, TheTotalsSitAtTheirPlaceAtLeastTheirDesignWidth) {
    for (const Place& p : {kLblRecv, kLblSent}) {
        SCOPED_TRACE(p.name);
        HWND h = Control(p.id);
        const RECT r = PlaceInClient(h);
        EXPECT_EQ(r.left, Px(p.frame.left + p.place.left));
        EXPECT_EQ(r.top, Px(p.frame.top + p.place.top));
        EXPECT_EQ(r.bottom - r.top, Px(p.place.height));
        HDC dc = GetDC(h);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, L"000 000 000", 11, &size);
        ReleaseDC(h, dc);
        // At 96 dpi the design gives 975 / 15 = 65 pixels: text of 70 pixels makes the label 70
        // wide, text of 60 leaves it at 65.
        EXPECT_EQ(r.right - r.left, std::max<LONG>(Px(p.place.width), size.cx));
    }
}

TEST_F(Design, TheDropDownListHasItsPlaceAndItsFontsHeight) {
    const RECT r = PlaceInClient(Control(kIdCombo1));
    EXPECT_EQ(r.left, Px(kCombo1.frame.left + kCombo1.place.left));
    EXPECT_EQ(r.top, Px(kCombo1.frame.top + kCombo1.place.top));
    EXPECT_EQ(r.right - r.left, Px(kCombo1.place.width));
    // The closed field is as high as its font makes it, near the design's height.
    EXPECT_NEAR(r.bottom - r.top, Px(kCombo1.place.height), Px(kCombo1.place.height) * 0.2);
    EXPECT_EQ(GetWindowLongW(Control(kIdCombo1), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
}

TEST_F(Design, TheClosedDropDownListIsTheDesignsHeightExactly) {
    const RECT r = PlaceInClient(Control(kIdCombo1));
    // 315 twips are 21 pixels at 96 dpi. The test before allows a fifth of that, 4.2 pixels,
    // either way; this one allows no difference.
    EXPECT_EQ(r.bottom - r.top, Px(kCombo1.place.height));
}

// Windows 7 and 8.1 give the system's metrics and message font at the
// system's own resolution: scaled from it, they match what Windows 10 gives
// for any resolution, with no scaling twice: exactly at the system's own, the
// icons everywhere, the rest to the pixel that rounding may take.
TEST_F(Design, TheOlderSystemsMetricsAndFontAreScaledFromTheSystemsResolution) {
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    using InfoForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    // The two calls are looked up at run time, as a direct import would keep the program from
    // starting where user32 lacks them; there the test has nothing to compare with and skips.
    HMODULE user = GetModuleHandleW(L"user32");
    const auto metrics = reinterpret_cast<MetricsForDpi>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetSystemMetricsForDpi")));
    const auto info = reinterpret_cast<InfoForDpi>(
        reinterpret_cast<void*>(GetProcAddress(user, "SystemParametersInfoForDpi")));
    if (!metrics || !info) GTEST_SKIP() << "no per-dpi calls to compare with";
    EXPECT_EQ(SystemDpi(), Wanted());
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        const int slack = dpi == SystemDpi() ? 0 : 1;
        for (int index : {SM_CXSMICON, SM_CXICON})
            EXPECT_EQ(ScaledMetric(index, dpi), metrics(index, dpi)) << "metric " << index;
        EXPECT_NEAR(ScaledMetric(SM_CXVSCROLL, dpi), metrics(SM_CXVSCROLL, dpi), slack);
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        ASSERT_TRUE(info(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, dpi));
        EXPECT_NEAR(ScaledMessageFont(dpi).lfHeight, ncm.lfMessageFont.lfHeight, slack);
        EXPECT_STREQ(ScaledMessageFont(dpi).lfFaceName, ncm.lfMessageFont.lfFaceName);
    }
}

TEST_F(Design, TheSelfSizingLabelsStartAtTheirPlaceAndFitTheirCaptions) {
    struct Self {
        Place label;
        Twips value;  // the total beside it, which the caption must leave clear
    };
    for (const auto& [p, value] : {Self{kLabel1, kLblRecv.place}, Self{kLabel2, kLblSent.place}}) {
        SCOPED_TRACE(p.name);
        HWND h = Control(p.id);
        const RECT r = PlaceInClient(h);
        EXPECT_EQ(r.left, Px(p.frame.left + p.place.left));
        EXPECT_EQ(r.top, Px(p.frame.top + p.place.top));
        HDC dc = GetDC(h);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        const std::wstring text = TextOf(h);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ReleaseDC(h, dc);
        EXPECT_EQ(r.right - r.left, size.cx);
        EXPECT_EQ(r.bottom - r.top, size.cy);
        // Both places are relative to Frame3, so the limit needs Frame3's left added. At 96 dpi
        // the total starts at (120 + 3000) / 15 = 208 and the caption at (120 + 1800) / 15 = 128,
        // which leaves the caption 80 pixels.
        EXPECT_LE(r.right, Px(kFrame3.left + value.left));
        EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & SS_LEFTNOWORDWRAP);
    }
}

TEST_F(Design, TheClientAreaIsTheDesignsAndTheBorderIsFixedWithoutMaximize) {
    HWND w = kit.Window()->Window();
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, Px(6480));
    EXPECT_EQ(client.bottom, Px(7245));
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(TextOf(w), L"Network Interfaces Information");
}

TEST_F(Design, TheWindowFirstShowsCentredOnItsScreensWorkArea) {
    HWND w = kit.Window()->Window();
    kit.Show();
    qm::test::PumpFor(100);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info);
    RECT r;
    GetWindowRect(w, &r);
    const RECT& area = info.rcWork;
    // A window and a work area whose widths differ by an odd number cannot be centred to the
    // pixel: 437 in 1280 leaves 421.5 on each side. Hence the tolerance.
    EXPECT_NEAR((r.left + r.right) / 2.0, (area.left + area.right) / 2.0, 1.0);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, (area.top + area.bottom) / 2.0, 1.0);
    EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(Design, TabGoesThroughTheControlsInTheDesignsOrder) {
    HWND w = kit.Window()->Window();
    std::vector<int> order;
    HWND at = Control(kIdCmdHide);
    // Four tab stops and a fifth entry that has to be the first again; frames and labels must not
    // turn up between them.
    for (int i = 0; i < 5; ++i) {
        order.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(w, at, FALSE);
    }
    EXPECT_EQ(order, (std::vector<int>{kIdCmdHide, kIdCombo1, kIdLvInterfaceInfo, kIdCmdExit,
                                       kIdCmdHide}));
}

TEST_F(Design, CaptionsAndFontsAreTheDesigns) {
    struct Expect {
        ControlId id;
        const wchar_t* caption;
        const wchar_t* face;  // null: the system's message font
        bool bold;
        BYTE charset;
    };
    const Expect expects[] = {
        {kIdCmdHide, L"&Hide", L"Tahoma", false, DEFAULT_CHARSET},
        {kIdCmdExit, L"E&xit", nullptr, false, 0},
        {kIdFrame1, L"&Select Interface", L"MS Sans Serif", true, RUSSIAN_CHARSET},
        {kIdFrame2, L"Interface Information", L"MS Sans Serif", true, RUSSIAN_CHARSET},
        {kIdFrame3, L"Traffic Summary", L"MS Sans Serif", true, RUSSIAN_CHARSET},
        {kIdLabel1, L"Bytes received:", L"Tahoma", false, DEFAULT_CHARSET},
        {kIdLabel2, L"Bytes sent:", L"Tahoma", false, DEFAULT_CHARSET},
        {kIdLblRecv, L"000 000 000", L"Tahoma", false, DEFAULT_CHARSET},
        {kIdLblSent, L"000 000 000", L"Tahoma", false, DEFAULT_CHARSET},
        {kIdCombo1, L"", L"Tahoma", false, DEFAULT_CHARSET},
        {kIdLvInterfaceInfo, L"", L"Tahoma", false, DEFAULT_CHARSET},
    };
    // A negative height asks for the size of the characters without the font's internal leading.
    // 8.25 points at 96 dpi are 8.25 * 96 / 72 = 11 pixels, so -11; at 144 dpi 16.5 becomes -17.
    const LONG height = -static_cast<LONG>(std::lround(8.25 * Wanted() / 72.0));
    for (const Expect& e : expects) {
        HWND h = Control(e.id);
        SCOPED_TRACE(GetDlgCtrlID(h));
        EXPECT_EQ(TextOf(h), e.caption);
        LOGFONTW lf;
        const std::wstring face = FaceOf(h, &lf);
        // The system's message font differs between systems, so for this control only the caption
        // is checked; its bold and charset columns are not read.
        if (!e.face) continue;
        EXPECT_EQ(face, e.face);
        if (e.charset == RUSSIAN_CHARSET) {
            EXPECT_EQ(lf.lfHeight, height);
        } else {
            // 8.25 points, or a little less where this screen's Tahoma runs
            // wider than the design's; one size for all.
            EXPECT_LE(lf.lfHeight, height * 3 / 4);
            // Heights are negative, so the larger number is the smaller font: at 96 dpi height is
            // -11 and height * 3 / 4 truncates to -8, which lets lfHeight lie from -11 to -8.
            EXPECT_GE(lf.lfHeight, height);
            LOGFONTW hide;
            FaceOf(Control(kIdCmdHide), &hide);
            EXPECT_EQ(lf.lfHeight, hide.lfHeight);
        }
        EXPECT_EQ(lf.lfWeight >= FW_BOLD, e.bold);
        EXPECT_EQ(lf.lfCharSet, e.charset);
    }
}

// The prefix has Tahoma itself (copied from fonts-wine, as the README says
// to): in a new prefix it would be drawn in DejaVu Sans. (The frames' MS Sans
// Serif in the Cyrillic set has no face in a prefix of a Western code page,
// fonts-wine or not: Wine draws them in DejaVu Sans Bold.)
TEST_F(Design, TheDesignsTahomaIsDrawnInItself) {
    for (ControlId id : {kIdCmdHide, kIdCombo1, kIdLvInterfaceInfo, kIdLabel1}) {
        HWND h = Control(id);
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        wchar_t drawn[LF_FACESIZE] = {};
        // Names the face really picked for the selected font, while FaceOf gives the name asked
        // for; a substitute makes the two differ.
        GetTextFaceW(dc, LF_FACESIZE, drawn);
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        EXPECT_EQ(std::wstring(drawn), FaceOf(h));
    }
}

TEST_F(Design, TheListsColumnsAreTheirTwipsWideInReportView) {
    kit.AddColumn(u"Parameter", 3000);
    kit.AddColumn(u"Value", 1600);
    HWND lv = Control(kIdLvInterfaceInfo);
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), Px(3000));
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), Px(1600));
    wchar_t text[32] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 32;
    SendMessageW(lv, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    EXPECT_STREQ(text, L"Value");
}

TEST_F(Design, ALongTotalWidensItsLabelToTheRightWithinTheFrame) {
    kit.SetCaption(qm::Label::lblRecv, u"4 294 967 295 000");
    const RECT r = PlaceInClient(Control(kIdLblRecv));
    EXPECT_EQ(r.left, Px(kFrame3.left + kLblRecv.place.left));
    EXPECT_GT(r.right - r.left, Px(kLblRecv.place.width));
    // The right edge must stay 120 twips inside the frame's: (120 + 4935 - 120) / 15 = 329 pixels
    // at 96 dpi. The label starts at 208, which leaves it 121 pixels against the design's 65.
    EXPECT_LE(r.right, Px(kFrame3.left + kFrame3.width - 120));
}

TEST_F(Design, TheFilledWindowIsShotForALook) {
    kit.AddColumn(u"Parameter", 3000);
    kit.AddColumn(u"Value", 1600);
    const char16_t* labels[] = {u"Name of the interface", u"Index of the interface",
                                u"Last time operational status changed", u"Octets received"};
    for (const char16_t* l : labels) kit.AddRow(l);
    kit.ListItems().SetSubItem(1, u"\\DEVICE\\TCPIP_{00000001}");
    kit.ListItems().SetSubItem(3, u"12/22/26 05:51:22");
    kit.ListItems().SetSubItem(4, u"4 294 967 295");
    kit.ComboAddItem(u"Intel(R) Ethernet Connection I219-V");
    kit.SetComboListIndexQuietly(0);
    kit.SetCaption(qm::Label::lblRecv, u"4 294 967 295");
    kit.SetCaption(qm::Label::lblSent, u"123 456");
    kit.SetImage1Picture(4);
    kit.Show();
    kit.Refresh();
    qm::test::PumpFor(300);
    // The picture is for the eye: the test checks only that the file exists. The resolution in its
    // name keeps runs at different resolutions from overwriting each other.
    const std::string path = qm::test::SaveWindowShot(
        kit.Window()->Window(), "win32-window-" + std::to_string(Wanted()) + "dpi");
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The screen's resolution as Wine starts a process with it.
DWORD ScreenDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return static_cast<DWORD>(dpi);
}

bool SetLogPixels(DWORD value, DWORD* old) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD size = sizeof(*old), type = 0;
    // Reads the present value before it is overwritten. old may be null when the caller does not
    // want it; a value that is not there counts as 96.
    if (old && RegQueryValueExW(key, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(old),
                                &size) != ERROR_SUCCESS)
        *old = 96;
    const bool done =
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof(value)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return done;
}

// Runs this program again with the screen at the wanted resolution, then puts
// the old one back.
int RunAtResolution(DWORD dpi) {
    DWORD old = 96;
    if (!SetLogPixels(dpi, &old)) {
        std::fprintf(stderr, "cannot set the screen's resolution\n");
        return 1;
    }
    // The child inherits this variable. If the screen still has the wrong resolution there, main
    // gives up instead of starting yet another child.
    SetEnvironmentVariableW(L"QM_DPI_CHILD", L"1");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // A copy, because CreateProcessW may write to the command line it is given. The arguments,
    // such as a test filter, pass on to the child.
    std::wstring command = GetCommandLineW();
    DWORD code = 1;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    // Comes after the child has ended, and also when none could be started; code is then still 1,
    // a failure.
    SetLogPixels(old, nullptr);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using SetContext = BOOL(WINAPI*)(HANDLE);
    // The awareness has to be set before ScreenDpi asks and before a window exists: Windows
    // reports 96 dpi to a process that is not aware, whatever the screen has. The call is looked
    // up by name, as older systems lack it.
    const auto set = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32"), "SetProcessDpiAwarenessContext")));
    if (set) set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
    // With QM_DPI=144 on a screen at 96, the parent takes this branch and returns the child's exit
    // code; the child sees 144 and goes straight to the tests.
    if (ScreenDpi() != Wanted()) {
        if (std::getenv("QM_DPI_CHILD")) {
            std::fprintf(stderr, "the screen stays at %lu dpi\n", ScreenDpi());
            return 1;
        }
        return RunAtResolution(Wanted());
    }
    return RUN_ALL_TESTS();
}
