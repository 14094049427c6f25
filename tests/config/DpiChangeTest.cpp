// A window moved to a monitor of another DPI gets WM_DPICHANGED with the new
// DPI and the place the system suggests; the configuration window lays itself
// out again for it, and back when it returns. The test bed has one monitor,
// so the tests send the message as the system would.
#include <windows.h>
#include <commctrl.h>
#include <map>
#include <string>
#include <vector>
#include "ConfigTestSupport.h"
#include "support/DisplayDpi.h"
#include "support/TextFit.h"

namespace {

class DpiChangeTest : public ConfigWindowTest {};

BOOL CALLBACK AddControl(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

struct ControlLayout {
    RECT Bounds{};  // in the form's client coordinates
    int FontHeight = 0;
};

std::map<HWND, ControlLayout> LayoutOf(HWND form) {
    std::vector<HWND> controls;
    EnumChildWindows(form, &AddControl, reinterpret_cast<LPARAM>(&controls));
    std::map<HWND, ControlLayout> layout;
    for (HWND control : controls) {
        ControlLayout& entry = layout[control];
        GetWindowRect(control, &entry.Bounds);
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&entry.Bounds), 2);
        entry.FontHeight = FontHeightOf(control);
    }
    return layout;
}

std::string Describe(HWND window) {
    char kind[64] = {}, text[128] = {};
    GetClassNameA(window, kind, sizeof(kind));
    GetWindowTextA(window, text, sizeof(text));
    return std::string(kind) + " \"" + text + "\"";
}

// What the system suggests for a window whose client area scales with the
// DPI. The test bed draws frames for its own DPI whatever a window's is.
RECT SuggestedPlace(HWND form, UINT dpi) {
    RECT window, client;
    GetWindowRect(form, &window);
    GetClientRect(form, &client);
    RECT place{0, 0, MulDiv(client.right, static_cast<int>(dpi), 96), MulDiv(client.bottom, static_cast<int>(dpi), 96)};
    AdjustWindowRectEx(&place, static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(form, GWL_EXSTYLE)));
    OffsetRect(&place, window.left - place.left, window.top - place.top);
    return place;
}

void MoveToDpi(HWND form, UINT dpi, const RECT& place) {
    SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&place));
}

TEST_F(DpiChangeTest, TheWindowIsLaidOutForTheNewDpiAndBackAgain) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "moves from the test bed's display only";
    TempDir sheets;
    InstallReportGenerator(sheets.Path());
    StoreEntry("Folder1", "C:\\Jobs", 1, 0, "<None>");
    CreateConfigWindow();
    Form().Show();
    ClickCell(colKappel, 1);
    const HWND form = Form().Handle();
    RECT before;
    GetWindowRect(form, &before);
    const auto designed = LayoutOf(form);

    MoveToDpi(form, 144, SuggestedPlace(form, 144));
    const auto moved = LayoutOf(form);
    for (const auto& [control, layout] : designed) {
        const ControlLayout& now = moved.at(control);
        EXPECT_EQ(now.FontHeight, MulDiv(layout.FontHeight, 144, 96)) << Describe(control);
        EXPECT_NEAR(now.Bounds.left, layout.Bounds.left * 1.5, 1.0) << Describe(control);
        EXPECT_NEAR(now.Bounds.top, layout.Bounds.top * 1.5, 1.0) << Describe(control);
        // A label sized to its caption is as wide and high as its caption in
        // the new font.
        char kind[64] = {};
        GetClassNameA(control, kind, sizeof(kind));
        if (lstrcmpiA(kind, "Static") == 0 &&
            (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP)
            continue;
        EXPECT_NEAR(now.Bounds.right, layout.Bounds.right * 1.5, 1.0) << Describe(control);
        // A closed list is as high as its font makes it, or, laid over a
        // cell, as a row.
        if (lstrcmpiA(kind, "ComboBox") == 0) continue;
        EXPECT_NEAR(now.Bounds.bottom, layout.Bounds.bottom * 1.5, 1.0) << Describe(control);
    }
    const int widths[] = {43, 269, 57, 53, 66, 269};
    for (int col = 0; col < kTableColumns; ++col) {
        const RECT cell = Form().StringGrid.CellRect(col, 0);
        EXPECT_EQ(cell.right - cell.left, MulDiv(widths[col], 144, 96)) << "column " << col;
    }
    ExpectEveryTextShown(form);
    const RECT row = Form().StringGrid.CellRect(colKappel, 1);
    EXPECT_EQ(Form().BoolComboBox.Bounds().Height, row.bottom - row.top);

    MoveToDpi(form, 96, before);
    const auto back = LayoutOf(form);
    for (const auto& [control, layout] : designed) {
        const ControlLayout& now = back.at(control);
        EXPECT_EQ(now.FontHeight, layout.FontHeight) << Describe(control);
        EXPECT_TRUE(EqualRect(&now.Bounds, &layout.Bounds))
            << Describe(control) << " from " << layout.Bounds.left << "," << layout.Bounds.top << " "
            << layout.Bounds.right << "," << layout.Bounds.bottom << " to " << now.Bounds.left << ","
            << now.Bounds.top << " " << now.Bounds.right << "," << now.Bounds.bottom;
    }
    RECT after;
    GetWindowRect(form, &after);
    EXPECT_TRUE(EqualRect(&after, &before));
}

// Every cell tip's tool over its cell, as the grid draws it now.
void ExpectTipsOverTheirCells(const TStringGrid& grid) {
    HWND tips = grid.TipWindow();
    ASSERT_NE(tips, nullptr);
    const auto count = SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0);
    ASSERT_GT(count, 0);
    for (LRESULT i = 0; i < count; ++i) {
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        ASSERT_TRUE(SendMessageA(tips, TTM_ENUMTOOLSA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool)));
        const int col = static_cast<int>(tool.uId % kTableColumns), row = static_cast<int>(tool.uId / kTableColumns);
        const RECT cell = grid.CellRect(col, row);
        EXPECT_TRUE(EqualRect(&tool.rect, &cell)) << "the tip of row " << row << " lies at " << tool.rect.left << ","
                                                  << tool.rect.top << ", its cell at " << cell.left << "," << cell.top;
    }
}

TEST_F(DpiChangeTest, TheTipsOfRowsThatCannotBeReachedStayOverTheirCellsAtEveryDpi) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "moves from the test bed's display only";
    TempDir temp;
    StoreEntry("Folder1", temp / "Gone", 1, 0);
    StoreEntry("Folder2", temp.Path(), 1, 0);
    StoreEntry("Folder3", temp / "Lost", 0, 1);
    CreateConfigWindow();
    Form().Show();
    const TStringGrid& grid = Form().StringGrid;
    ASSERT_TRUE(WaitUntil([&] { return !grid.CellTip(colFolder, 1).empty() && !grid.CellTip(colFolder, 3).empty(); }));
    const HWND form = Form().Handle();
    RECT before;
    GetWindowRect(form, &before);
    ExpectTipsOverTheirCells(grid);
    MoveToDpi(form, 144, SuggestedPlace(form, 144));
    ExpectTipsOverTheirCells(grid);
    MoveToDpi(form, 96, before);
    ExpectTipsOverTheirCells(grid);
}

}  // namespace
