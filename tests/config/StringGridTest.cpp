/*
 * Checks the grid of the configuration window at three levels: the rectangles it computes for its
 * cells, the rules for moving its current cell, and the tooltip window behind its cell tips. SetUp
 * shows a real window for every test and puts a counter in place of the grid's click handler. The
 * tests then move the current cell by code or by mouse, and compare the count with where the cell
 * ended up.
 */
#include "ConfigTestSupport.h"
#include <commctrl.h>

namespace {

// The folder table's grid: its geometry, its current cell and its clicks.
class StringGridTest : public ConfigWindowTest {
protected:
    void SetUp() override {
        ConfigWindowTest::SetUp();
        CreateConfigWindow();
        Form().Show();
        // Assigned after Show, so whatever the showing does to the grid is not counted and each
        // test starts from zero.
        Grid().OnClick = [this] { ++clicks; };
    }
    TStringGrid& Grid() { return Form().StringGrid; }
    int clicks = 0;
};

TEST_F(StringGridTest, CellsHaveTheColumnWidthsAndRowHeightWithOneGridLineBetween) {
    EXPECT_EQ(Grid().ColCount(), 6);
    EXPECT_EQ(Grid().RowCount(), 11);
    const int widths[] = {43, 269, 57, 53, 66, 269};
    int left = 0;
    for (int col = 0; col < 6; ++col) {
        const RECT cell = Grid().CellRect(col, 3);
        EXPECT_EQ(cell.left, left) << col;
        EXPECT_EQ(cell.right - cell.left, widths[col]) << col;
        EXPECT_EQ(cell.top, 3 * 19);
        EXPECT_EQ(cell.bottom - cell.top, 18);
        // One pixel of grid line follows each cell: the left edges run 0, 44, 314, 372, 426, 493.
        left = cell.right + 1;
    }
    // The whole table fills the grid's inside exactly.
    RECT client;
    GetClientRect(Grid().Handle(), &client);
    EXPECT_EQ(Grid().CellRect(5, 10).right + 1, client.right);
    EXPECT_EQ(Grid().CellRect(5, 10).bottom + 1, client.bottom);
}

TEST_F(StringGridTest, SettingTheCurrentCellInCodeReportsOnlyAChange) {
    ASSERT_EQ(Grid().Col(), colFolder);
    ASSERT_EQ(Grid().Row(), 1);
    Grid().SetCol(colFolder);
    Grid().SetRow(1);
    EXPECT_EQ(clicks, 0);
    Grid().SetRow(4);
    EXPECT_EQ(clicks, 1);
    Grid().SetCol(colStyleSheet);
    EXPECT_EQ(clicks, 2);
    // The fixed row and column cannot become current.
    Grid().SetCol(colNumber);
    Grid().SetRow(0);
    // Row 11 is one past the end, as the 11 rows include the fixed row 0.
    Grid().SetRow(11);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Grid().Col(), colStyleSheet);
    EXPECT_EQ(Grid().Row(), 4);
}

TEST_F(StringGridTest, AMouseClickReportsOnceAndMovesTheCurrentCellOnlyOutsideTheFixedCells) {
    ClickCell(colVelmark, 6);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Grid().Col(), colVelmark);
    EXPECT_EQ(Grid().Row(), 6);
    EXPECT_EQ(GetFocus(), Grid().Handle());
    // Unlike SetCol and SetRow, the mouse reports a click even on the cell that is already
    // current.
    ClickCell(colVelmark, 6);
    EXPECT_EQ(clicks, 2);
    ClickCell(colKappel, 0);
    ClickCell(colNumber, 2);
    // Clicks on the fixed cells are reported too, which takes the count from 2 to 4.
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(Grid().Col(), colVelmark);
    EXPECT_EQ(Grid().Row(), 6);
}

TEST_F(StringGridTest, ACellsTipIsAToolOfTheGridsTooltipOverThatCellAndAGreyedCellIsMarked) {
    Grid().SetCellTip(colFolder, 4, "C:\\Gone (cannot be reached)");
    Grid().SetCellGreyed(colFolder, 4, true);
    EXPECT_TRUE(Grid().CellGreyed(colFolder, 4));
    EXPECT_FALSE(Grid().CellGreyed(colFolder, 3));
    HWND tips = Grid().TipWindow();
    ASSERT_NE(tips, nullptr);
    ASSERT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[128] = {};
    TTTOOLINFOA tool{};
    // This size leaves out the structure's last member, which common controls before version 6 do
    // not accept.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageA(tips, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)));
    // Cleared so that the text compared below can only come from TTM_GETTEXTA.
    text[0] = '\0';
    tool.lpszText = text;
    SendMessageA(tips, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "C:\\Gone (cannot be reached)");
    EXPECT_EQ(tool.hwnd, Grid().Handle());
    const RECT cell = Grid().CellRect(colFolder, 4);
    EXPECT_TRUE(EqualRect(&tool.rect, &cell));
    // A new text replaces the tool; an empty one removes it.
    Grid().SetCellTip(colFolder, 4, "other");
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(Grid().CellTip(colFolder, 4), "other");
    Grid().SetCellTip(colFolder, 4, "");
    Grid().SetCellGreyed(colFolder, 4, false);
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_EQ(Grid().CellTip(colFolder, 4), "");
    EXPECT_FALSE(Grid().CellGreyed(colFolder, 4));
}

}  // namespace
