// The list's cells against their columns, with the window's real rows and long
// values, at the screen's resolution (QM_DPI): every cell shows its whole text
// in the font it is drawn with, or is drawn with the narrowest font allowed and
// its whole text is the row's tip, which the pointer resting on the row shows.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Design.h"
#include "FakeIfTableSource.h"
#include "FormWindow.h"
#include "InterfaceRows.h"
#include "OleDate.h"
#include "Win32Platform.h"
#include "Win32Screenshot.h"
#include "Win32TestSupport.h"
#include "Win32Toolkit.h"
#include "WindowDesign.h"
#include "frmInterfaces.h"

namespace {

using qm::win::FormWindow;

// 22 December 2026, 22:58:58 UTC: two-digit month, day and hour, in the evening.
constexpr double kBoot = 1797980338.0;
// The name Wine's GetIfTable gives its loopback interface.
const char16_t kWineName[] = u"\\DEVICE\\TCPIP_{00000001-0000-0000-0000-4E6574446576}";
// Row 6, the physical address, receives an 80-character value.
constexpr int kLongRow = 6;
const std::u16string kLong =
    u"Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide Wide ";

std::wstring Wide(const std::u16string& s) {
    return std::wstring(s.begin(), s.end());
}

LOGFONTW LogFont(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

LONG AverageWidth(HFONT font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmAveCharWidth;
}

// The width a list view of this font gives a column of its own to show text
// whole: the control's own measure, padding included.
int WidthToShowWhole(HWND parent, HFONT font, int column, const std::wstring& text) {
    HWND probe = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 600, 100,
                                 parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(probe, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    LVCOLUMNW c{};
    c.mask = LVCF_WIDTH;
    c.cx = 10;
    for (int i = 0; i < 2; ++i)
        SendMessageW(probe, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&c));
    std::wstring copy = text;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = copy.data();
    SendMessageW(probe, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = column;
    SendMessageW(probe, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    ListView_SetColumnWidth(probe, column, LVSCW_AUTOSIZE);
    const int width = ListView_GetColumnWidth(probe, column);
    DestroyWindow(probe);
    return width;
}

// The font each cell was last drawn with, as the list's custom draw left it
// selected in the list's device context.
using DrawnFonts = std::map<std::pair<int, int>, HFONT>;

LRESULT CALLBACK NoteDrawnFont(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (message != WM_NOTIFY) return result;
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (header.code != NM_CUSTOMDRAW || header.idFrom != qm::win::kIdLvInterfaceInfo) return result;
    const auto& draw = *reinterpret_cast<const NMLVCUSTOMDRAW*>(lParam);
    if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return result;
    auto& fonts = *reinterpret_cast<DrawnFonts*>(data);
    fonts[{static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem}] =
        (result & CDRF_NEWFONT)
            ? static_cast<HFONT>(GetCurrentObject(draw.nmcd.hdc, OBJ_FONT))
            : reinterpret_cast<HFONT>(SendMessageW(header.hwndFrom, WM_GETFONT, 0, 0));
    return result;
}

class CellFit : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::fake::Row row;
        row.name = kWineName;
        row.index = 1;
        row.type = 24;
        row.descr = "Wine loopback";
        source->bootTime = kBoot;
        source->Serve({row});
        form = std::make_unique<qm::frmInterfaces>(
            kit, qm::Seams{source, nullptr, nullptr},
            std::make_shared<qm::win::Win32DateTimeText>(0x0409));  // en-US
        kit.Create(*form);
        kit.Load();
        window = kit.Window();
        list = window->Control(qm::win::kIdLvInterfaceInfo);
        ASSERT_EQ(kit.ListItems().Count(), qm::kRowCount);
        kit.ListItems().SetSubItem(kLongRow, kLong);
        ASSERT_EQ(Cell(0, 1), Wide(kWineName));
        const std::u16string date =
            qm::win::Win32DateTimeText(0x0409).Text(qm::OleDateFromUnixLocal(kBoot));
        ASSERT_EQ(Cell(8, 1), Wide(date));
        ASSERT_EQ(Cell(8, 0), L"Last time operational status changed");
        // The tip comes soon after the pointer stops, so that a row without
        // one needs no long wait.
        SendMessageW(window->CellTips(), TTM_SETDELAYTIME, TTDT_INITIAL, 100);
        SetWindowSubclass(window->Window(), &NoteDrawnFont, 1, reinterpret_cast<DWORD_PTR>(&drawn));
        kit.Show();
        qm::test::PumpFor(200);
    }

    void TearDown() override {
        if (window && !window->Destroyed())
            RemoveWindowSubclass(window->Window(), &NoteDrawnFont, 1);
    }

    HFONT ListFont() const { return reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)); }

    std::wstring Cell(int row, int column) const {
        return qm::test::ListCellText(list, row, column);
    }

    // Paints the list now, noting the font each cell is drawn with.
    void Paint() {
        drawn.clear();
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    HFONT Drawn(int row, int column) const {
        const auto it = drawn.find({row, column});
        return it == drawn.end() ? nullptr : it->second;
    }

    bool ShowsWhole(HFONT font, int row, int column) const {
        return WidthToShowWhole(window->Window(), font, column, Cell(row, column)) <=
               ListView_GetColumnWidth(list, column);
    }

    // The fewest whole average pixels a narrowed font may keep: no less than
    // the shared stretch of the list's own, and no less than legible.
    LONG NarrowestWidth() const {
        const LONG normal = AverageWidth(ListFont());
        LONG width = 1;
        while (width * 100 < normal * qm::design::kCellMinimumStretch) ++width;
        return std::max<LONG>(width, qm::win::design::kCellLegibleAverageWidth);
    }
    // Where even one pixel less is below that, no cell is narrowed.
    bool NarrowingAllowed() const { return NarrowestWidth() < AverageWidth(ListFont()); }

    // The narrowest font allowed; the list's own where none is narrower.
    bool IsNarrowest(HFONT font) const {
        if (!NarrowingAllowed()) return font == ListFont();
        return AverageWidth(font) == NarrowestWidth();
    }

    // The tip the pointer brings up when it rests on the row's value; empty
    // when none shows.
    std::wstring HoverTip(int row) {
        RECT cell{};
        cell.top = 1;
        cell.left = LVIR_LABEL;
        SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&cell));
        POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(list, &at);
        HWND tips = window->CellTips();
        // Off the list first, so that no tip of an earlier row stays.
        SetCursorPos(0, 0);
        qm::test::PumpUntil([&] { return !IsWindowVisible(tips); }, 2000);
        SetCursorPos(at.x, at.y);
        qm::test::PumpFor(50);
        SetCursorPos(at.x + 1, at.y);
        if (!qm::test::PumpUntil([&] { return IsWindowVisible(tips) != FALSE; }, 1000)) return {};
        wchar_t text[1024] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = window->Window();
        tool.uId = reinterpret_cast<UINT_PTR>(list);
        tool.lpszText = text;
        SendMessageW(tips, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        return text;
    }

    // Every cell in the list's face and height, no narrower than allowed, and
    // narrowed no further than needed; a cell cut even so is drawn with the
    // narrowest font and its whole text is in the row's tip. Counts the
    // narrowed cells and the rows with a tip.
    std::pair<int, int> ExpectEveryCellFits() {
        const LOGFONTW own = LogFont(ListFont());
        int narrowed = 0, tipped = 0;
        Paint();
        for (int row = 0; row < qm::kRowCount; ++row) {
            std::wstring tip;
            for (int column = 0; column < 2; ++column) {
                SCOPED_TRACE("row " + std::to_string(row + 1) + " column " +
                             std::to_string(column + 1));
                HFONT font = Drawn(row, column);
                EXPECT_NE(font, nullptr) << "the cell was not drawn";
                if (!font) continue;
                const LOGFONTW lf = LogFont(font);
                EXPECT_STREQ(lf.lfFaceName, own.lfFaceName);
                EXPECT_EQ(lf.lfHeight, own.lfHeight);
                EXPECT_GE(AverageWidth(font) * 100,
                          AverageWidth(ListFont()) * qm::design::kCellMinimumStretch);
                if (font != ListFont()) {
                    ++narrowed;
                    EXPECT_GE(AverageWidth(font), qm::win::design::kCellLegibleAverageWidth)
                        << "narrowed below a legible width";
                }
                if (ShowsWhole(font, row, column)) {
                    if (font != ListFont()) {
                        LOGFONTW wider = lf;
                        wider.lfWidth = AverageWidth(font) + 1;
                        HFONT w = CreateFontIndirectW(&wider);
                        EXPECT_FALSE(ShowsWhole(w, row, column)) << "narrower than needed";
                        DeleteObject(w);
                    }
                    continue;
                }
                EXPECT_TRUE(IsNarrowest(font));
                if (!tip.empty()) tip += L"\r\n";
                tip += Cell(row, column);
            }
            EXPECT_EQ(window->RowTip(row), tip) << "row " << row + 1;
            if (!tip.empty()) {
                ++tipped;
                std::printf("row %d tip: %ls\n", row + 1, tip.c_str());
            }
        }
        return {narrowed, tipped};
    }

    std::shared_ptr<qm::fake::FakeIfTableSource> source =
        std::make_shared<qm::fake::FakeIfTableSource>();
    qm::win::Win32Toolkit kit;
    std::unique_ptr<qm::frmInterfaces> form;
    FormWindow* window = nullptr;
    HWND list = nullptr;
    DrawnFonts drawn;
};

TEST_F(CellFit, EveryCellShowsItsWholeTextOrIsNarrowestAndInItsRowsTip) {
    const auto [narrowed, tipped] = ExpectEveryCellFits();
    // The Wine name and the 80 characters are cut. The row-9 label fits in a
    // narrowed face where one is legible; where none is (8.25 points at 96
    // dpi) it is cut and in the tip.
    EXPECT_NE(window->RowTip(0), L"");
    EXPECT_NE(window->RowTip(kLongRow - 1), L"");
    if (NarrowingAllowed()) {
        EXPECT_EQ(window->RowTip(8).find(L"Last time"), std::wstring::npos);
    } else {
        EXPECT_EQ(narrowed, 0);
    }
    std::printf(
        "%u dpi: list font %ld px wide, narrowest %ld; %d cell(s) narrowed, %d row(s) "
        "with a tip\n",
        kit.Window()->Dpi(), AverageWidth(ListFont()), NarrowestWidth(), narrowed, tipped);
    const std::string shot = qm::test::SaveWindowShot(
        window->Window(), "win32-cell-fit-" + std::to_string(window->Dpi()) + "dpi");
    if (std::getenv("QM_SCREENSHOTS")) {
        EXPECT_FALSE(shot.empty());
    }
}

TEST_F(CellFit, ThePointerRestingOnARowShowsItsTipAndNoneOnARowThatFits) {
    struct Case {
        const char* name;
        int row;  // 0-based
        std::wstring tip;
    };
    // Two tipped rows one after the other: the second shows its own text.
    const Case cases[] = {
        {"index", 1, L""},
        {"name", 0, Wide(kWineName)},
        {"long value", kLongRow - 1, Wide(kLong)},
        {"type", 2, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HoverTip(c.row), c.tip);
        if (c.row == 0)
            qm::test::SaveWindowShot(window->Window(),
                                     "win32-cell-tip-" + std::to_string(window->Dpi()) + "dpi");
    }
}

TEST_F(CellFit, ACellThatFitsAgainLosesItsNarrowingAndItsTip) {
    const int row = kLongRow - 1;
    Paint();
    ASSERT_TRUE(IsNarrowest(Drawn(row, 1)));
    ASSERT_EQ(window->RowTip(row), Wide(kLong));
    kit.ListItems().SetSubItem(kLongRow, u"0");
    Paint();
    EXPECT_EQ(Drawn(row, 1), ListFont());
    EXPECT_EQ(window->RowTip(row), L"");
    EXPECT_EQ(HoverTip(row), L"");
}

TEST_F(CellFit, ANewScreenResolutionFitsTheCellsAgainWithItsOwnFonts) {
    HWND w = window->Window();
    const UINT dpi = window->Dpi() == 144 ? 96 : 144;
    RECT suggested{10, 10, 500, 500};
    SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(window->Dpi(), dpi);
    const auto [narrowed, tipped] = ExpectEveryCellFits();
    if (NarrowingAllowed())
        EXPECT_GT(narrowed, 0);
    else
        EXPECT_EQ(narrowed, 0);
    EXPECT_GT(tipped, 0);
}

}  // namespace
