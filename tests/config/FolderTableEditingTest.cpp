/*
 * Drives the folder table of the configuration window with clicks, key messages and focus changes,
 * and checks which editor sits over the current cell and what the cells hold afterwards. The
 * fixture stores two entries, then creates and shows the window, so a test starts with the edit
 * box open on the first row. One edit box and two lists serve the whole table, and a changed value
 * reaches its cell only when the focus leaves the editor. Tests therefore click another cell or
 * focus another control before they read a cell, and close the window before they read the store.
 */
#include <algorithm>
#include "ConfigTestSupport.h"
#include "platform/Application.h"

namespace {

// EXPECT rather than ASSERT, so one run reports each side that is off. With checkHeight false the
// height is left out of the comparison, as some checks of the yes/no list do.
void ExpectPlacedOn(const TControl& editor, int col, int row, bool checkHeight = true) {
    const TBounds expected = EditorBounds(col, row);
    const TBounds bounds = editor.Bounds();
    EXPECT_EQ(bounds.Left, expected.Left);
    EXPECT_EQ(bounds.Top, expected.Top);
    EXPECT_EQ(bounds.Width, expected.Width);
    if (checkHeight) {
        EXPECT_EQ(bounds.Height, expected.Height);
    }
    EXPECT_TRUE(editor.Visible());
}

// Row 1 starts as "C:\Jobs" with Yes, No and "Summary", row 2 as "D:\Site" with No, Yes and
// "<None>". The rows from 3 on have no folder, and tests rely on that when they need an empty row.
class FolderTableEditingTest : public ConfigWindowTest {
protected:
    void SetUp() override {
        // The base is set up first, and the report generator, its sheets and the entries are in
        // place before the window is created. A test that needs another starting state has to
        // destroy the form and create it again.
        ConfigWindowTest::SetUp();
        InstallReportGenerator(sheets.Path());
        WriteTextFile(sheets / "Summary.xsl", "<xsl/>");
        // The second extension matters: a later test looks for "Export" in the list, so both .xsl
        // and .xslt files have to be offered, by name without extension.
        WriteTextFile(sheets / "Export.xslt", "<xsl/>");
        StoreEntry("Folder1", "C:\\Jobs", 1, 0, "Summary");
        StoreEntry("Folder2", "D:\\Site", 0, 1, "<None>");
        CreateConfigWindow();
        Form().Show();
    }
    TStringGrid& Grid() { return Form().StringGrid; }
    // Lives as long as the fixture object, so the sheets are on disk for the whole test, also for
    // a window created anew.
    TempDir sheets;
};

TEST_F(FolderTableEditingTest, TheShowingPlacesTheFolderEditorOnTheFirstRowWithTheBrowseButtonBeside) {
    ExpectPlacedOn(Form().CellEditBox, colFolder, 1);
    ExpectPlacedOn(Form().BrowseBtn, colLocate, 1);
    EXPECT_EQ(Form().CellEditBox.Text(), "C:\\Jobs");
    EXPECT_EQ(GetFocus(), Form().CellEditBox.Handle());
    // The next showing starts there again, whatever cell was current.
    ClickCell(colVelmark, 2);
    // Close hides the form and keeps it, so the next showing has to move the current cell back
    // itself.
    Form().CloseBtn.Click();
    Form().Show();
    EXPECT_EQ(Grid().Col(), colFolder);
    EXPECT_EQ(Grid().Row(), 1);
    ExpectPlacedOn(Form().CellEditBox, colFolder, 1);
    EXPECT_EQ(GetFocus(), Form().CellEditBox.Handle());
}

TEST_F(FolderTableEditingTest, CellsOfARowWithoutAFolderGetNoEditor) {
    // Each column but the folder's own, which is the one cell of an empty row that gets an editor.
    for (int col : {colLocate, colKappel, colVelmark, colStyleSheet}) {
        SCOPED_TRACE(col);
        ClickCell(col, 4);
        EXPECT_EQ(Grid().Col(), col);
        EXPECT_EQ(Grid().Row(), 4);
        EXPECT_FALSE(Form().CellEditBox.Visible());
        EXPECT_FALSE(Form().BoolComboBox.Visible());
        EXPECT_FALSE(Form().StyleSheetComboBox.Visible());
        // The Browse button is never hidden and stays where it was placed last.
        ExpectPlacedOn(Form().BrowseBtn, colLocate, 1);
        EXPECT_EQ(GetFocus(), Grid().Handle());
        // The click fills in no "No" here: that happens only in a row that has a folder.
        EXPECT_EQ(Grid().Cells(colKappel, 4), "");
    }
}

TEST_F(FolderTableEditingTest, AFolderTypedIntoAnEmptyRowGetsNoForBothOutputs) {
    ClickCell(colFolder, 3);
    ExpectPlacedOn(Form().CellEditBox, colFolder, 3);
    ExpectPlacedOn(Form().BrowseBtn, colLocate, 3);
    EXPECT_EQ(Form().CellEditBox.Text(), "");
    Form().CellEditBox.SetText("E:\\Typed folder");
    // Row 5 has no folder, so this click makes the edit box hand over its text and opens no other
    // editor. That is why the box can be checked as hidden and empty below.
    ClickCell(colKappel, 5);
    EXPECT_EQ(Grid().Cells(colFolder, 3), "E:\\Typed folder");
    EXPECT_EQ(Grid().Cells(colKappel, 3), "No");
    EXPECT_EQ(Grid().Cells(colVelmark, 3), "No");
    EXPECT_EQ(Grid().Cells(colStyleSheet, 3), "");
    EXPECT_FALSE(Form().CellEditBox.Visible());
    EXPECT_EQ(Form().CellEditBox.Text(), "");
}

TEST_F(FolderTableEditingTest, EmptyingAFolderEmptiesTheRestOfItsRow) {
    ClickCell(colFolder, 1);
    Form().CellEditBox.SetText("");
    ClickCell(colFolder, 2);
    EXPECT_EQ(Grid().Cells(colFolder, 1), "");
    EXPECT_EQ(Grid().Cells(colKappel, 1), "");
    EXPECT_EQ(Grid().Cells(colVelmark, 1), "");
    EXPECT_EQ(Grid().Cells(colStyleSheet, 1), "");
    // The edit box moved on to the clicked row.
    ExpectPlacedOn(Form().CellEditBox, colFolder, 2);
    EXPECT_EQ(Form().CellEditBox.Text(), "D:\\Site");
    Form().CloseBtn.Click();
    // Row 1 is empty at Close, so its entry goes. Row 2 keeps the name "Folder2" and does not move
    // up to "Folder1".
    EXPECT_EQ(StoredEntryNames(), std::vector<std::string>{"Folder2"});
}

TEST_F(FolderTableEditingTest, AClickOnTheFolderCellFillsEmptyOutputsWithNo) {
    // Written straight into the grid, past the edit box, so the outputs are still empty when the
    // cell is clicked.
    Grid().SetCells(colFolder, 3, "E:\\Set elsewhere");
    ClickCell(colFolder, 3);
    EXPECT_EQ(Grid().Cells(colKappel, 3), "No");
    EXPECT_EQ(Grid().Cells(colVelmark, 3), "No");
    // Outputs already chosen stay.
    EXPECT_EQ(Grid().Cells(colKappel, 1), "Yes");
}

TEST_F(FolderTableEditingTest, TheLocateCellOfARowWithAFolderGetsOnlyTheBrowseButton) {
    ClickCell(colLocate, 2);
    ExpectPlacedOn(Form().BrowseBtn, colLocate, 2);
    EXPECT_EQ(GetFocus(), Form().BrowseBtn.Handle());
    EXPECT_FALSE(Form().CellEditBox.Visible());
    EXPECT_FALSE(Form().BoolComboBox.Visible());
}

TEST_F(FolderTableEditingTest, TheYesNoListOpensOnTheCellsValueAndHandsItsChoiceBack) {
    struct Case {
        const char* Cell;
        int Selected;
    };
    // Only the exact text "Yes" selects item 0; anything else opens on item 1. So "yes" and
    // "Maybe" both open on "No", and leaving the list untouched still rewrites the cell to "No".
    const Case cases[] = {{"Yes", 0}, {"No", 1}, {"yes", 1}, {"Maybe", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cell);
        Grid().SetCells(colVelmark, 1, c.Cell);
        ClickCell(colVelmark, 1);
        ExpectPlacedOn(Form().BoolComboBox, colVelmark, 1);
        EXPECT_EQ(Form().BoolComboBox.ItemIndex(), c.Selected);
        EXPECT_EQ(GetFocus(), Form().BoolComboBox.Handle());
        // The folder cell of an empty row serves only as a place to go, so that the list is left.
        ClickCell(colFolder, 4);
        EXPECT_FALSE(Form().BoolComboBox.Visible());
        EXPECT_EQ(Grid().Cells(colVelmark, 1), c.Selected == 0 ? "Yes" : "No");
    }
    ClickCell(colKappel, 2);
    Form().BoolComboBox.SetItemIndex(0);
    // The same list moves from row 2 to row 1, so its choice has to reach row 2 before the list
    // takes on the value of row 1.
    ClickCell(colKappel, 1);
    EXPECT_EQ(Grid().Cells(colKappel, 2), "Yes");
    ExpectPlacedOn(Form().BoolComboBox, colKappel, 1);
    EXPECT_EQ(Form().BoolComboBox.ItemIndex(), 0);
}

TEST_F(FolderTableEditingTest, TheStyleSheetListOpensOnTheCellsNameOrOnNothing) {
    ClickCell(colStyleSheet, 1);
    ExpectPlacedOn(Form().StyleSheetComboBox, colStyleSheet, 1);
    EXPECT_EQ(Form().StyleSheetComboBox.Text(), "Summary");
    EXPECT_EQ(GetFocus(), Form().StyleSheetComboBox.Handle());
    // Choosing another one hands it to the cell on leaving.
    const auto items = Form().StyleSheetComboBox.Items();
    // The place is looked up because the test does not rely on the order of the items. Were
    // "Export" missing, this would be one past the last item, and the check of the cell below
    // would fail.
    const auto exportAt = std::find(items.begin(), items.end(), "Export") - items.begin();
    Form().StyleSheetComboBox.SetItemIndex(static_cast<int>(exportAt));
    ClickCell(colStyleSheet, 2);
    EXPECT_EQ(Grid().Cells(colStyleSheet, 1), "Export");
    EXPECT_EQ(Form().StyleSheetComboBox.Text(), "<None>");

    // A name that is in no item opens the list without a selection, and
    // leaving it so empties the cell.
    Grid().SetCells(colStyleSheet, 1, "summary");
    ClickCell(colStyleSheet, 1);
    EXPECT_EQ(Form().StyleSheetComboBox.ItemIndex(), -1);
    ClickCell(colFolder, 1);
    EXPECT_FALSE(Form().StyleSheetComboBox.Visible());
    EXPECT_EQ(Grid().Cells(colStyleSheet, 1), "");
}

TEST_F(FolderTableEditingTest, WithoutTheReportGeneratorTheStyleSheetColumnHasNoEditor) {
    // The fixture's window was created with the generator installed, so it has to go before the
    // key is deleted and a new one is created.
    Application().DestroyForms();
    RegDeleteTreeA(HKEY_CURRENT_USER, kTabulonKey);
    CreateConfigWindow();
    Form().Show();
    // Row 1 has a folder and a stored sheet name, so the missing editor is due to the generator
    // and not to an empty row.
    ClickCell(colStyleSheet, 1);
    EXPECT_FALSE(Form().StyleSheetComboBox.Visible());
    EXPECT_FALSE(Form().CellEditBox.Visible());
    EXPECT_EQ(GetFocus(), Grid().Handle());
}

TEST_F(FolderTableEditingTest, TheBrowseButtonStaysInItsRowAndAChosenFolderGoesIntoTheCurrentRow) {
    TempDir chosen;
    messages->BrowseAnswer = chosen.Path().substr(0, chosen.Path().size() - 1);
    Grid().SetCells(colFolder, 3, "E:\\Third");
    // The first click places the Browse button in row 1 and the second makes row 3 current without
    // moving the button. The two rows now differ, which shows that the chosen folder follows the
    // current cell and not the button.
    ClickCell(colFolder, 1);
    ClickCell(colKappel, 3);
    ExpectPlacedOn(Form().BoolComboBox, colKappel, 3, false);
    ExpectPlacedOn(Form().BrowseBtn, colLocate, 1);
    ClickButton(Form().BrowseBtn);
    ASSERT_EQ(messages->Browsed.size(), 1u);
    EXPECT_EQ(messages->Browsed[0].Owner, Form().Handle());
    EXPECT_EQ(messages->Browsed[0].Flags, 0u);
    EXPECT_EQ(messages->Browsed[0].Title, "");
    EXPECT_FALSE(messages->Browsed[0].HasRoot);
    EXPECT_EQ(Grid().Cells(colFolder, 3), messages->BrowseAnswer);
    EXPECT_EQ(Grid().Cells(colFolder, 1), "C:\\Jobs");
    // The list left for the button handed its value back; the other output became "No".
    EXPECT_FALSE(Form().BoolComboBox.Visible());
    EXPECT_EQ(Grid().Cells(colKappel, 3), "No");
    EXPECT_EQ(Grid().Cells(colVelmark, 3), "No");
    ExpectPlacedOn(Form().BrowseBtn, colLocate, 1);
    // The component keeps the folder chosen last.
    EXPECT_EQ(Form().BrowseFolder1.Directory, messages->BrowseAnswer);
}

TEST_F(FolderTableEditingTest, ACancelledBrowseChangesNothing) {
    // No BrowseAnswer is set, which makes the browse a cancelled one. The outputs stay empty too,
    // as "No" comes only with a folder.
    ClickCell(colFolder, 4);
    ClickButton(Form().BrowseBtn);
    ASSERT_EQ(messages->Browsed.size(), 1u);
    EXPECT_EQ(Grid().Cells(colFolder, 4), "");
    EXPECT_EQ(Grid().Cells(colKappel, 4), "");
    EXPECT_EQ(Grid().Cells(colVelmark, 4), "");
}

TEST_F(FolderTableEditingTest, ABrowseConfirmingAnItemWithoutAFolderOnDiskLeavesTheRowAsItWas) {
    // "My Computer": a shell item with no file-system path.
    messages->BrowseAnswer = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
    ClickCell(colFolder, 1);
    // Takes the focus off the edit box first, so that no editor is open when Browse is clicked.
    Form().StringGrid.SetFocus();
    ClickButton(Form().BrowseBtn);
    ASSERT_EQ(messages->Browsed.size(), 1u);
    EXPECT_EQ(Grid().Cells(colFolder, 1), "C:\\Jobs");
    EXPECT_EQ(Grid().Cells(colKappel, 1), "Yes");
    EXPECT_EQ(Grid().Cells(colVelmark, 1), "No");
    EXPECT_EQ(Grid().Cells(colStyleSheet, 1), "Summary");
}

TEST_F(FolderTableEditingTest, AClickInTheEditBoxDropsWhatWasTypedSinceItWasPlaced) {
    ClickCell(colFolder, 2);
    Form().CellEditBox.SetText("D:\\Half typed");
    const LPARAM at = MAKELPARAM(5, 5);
    SendMessageA(Form().CellEditBox.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(Form().CellEditBox.Handle(), WM_LBUTTONUP, 0, at);
    // The typed text had not been handed over, so the cell still held "D:\Site", and the click
    // brings that back into the box.
    EXPECT_EQ(Form().CellEditBox.Text(), "D:\\Site");
}

TEST_F(FolderTableEditingTest, ArrowKeysMoveTheCurrentCellAndPlaceItsEditor) {
    ClickCell(colLocate, 1);
    // A placed editor takes the focus, so the grid gets it back before the next key.
    Grid().SetFocus();
    SendMessageA(Grid().Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Grid().Col(), colKappel);
    ExpectPlacedOn(Form().BoolComboBox, colKappel, 1, false);
    Grid().SetFocus();
    SendMessageA(Grid().Handle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Grid().Row(), 2);
    ExpectPlacedOn(Form().BoolComboBox, colKappel, 2, false);
    // The fixed row and column are never current.
    Grid().SetFocus();
    // From row 2 the first press reaches row 1; the other two have nowhere to go.
    for (int i = 0; i < 3; ++i) SendMessageA(Grid().Handle(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Grid().Row(), 1);
    SendMessageA(Grid().Handle(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(Grid().Col(), colFolder);
    Grid().SetFocus();
    // The folder column is the first that can be current, so the key changes nothing.
    SendMessageA(Grid().Handle(), WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(Grid().Col(), colFolder);
}

TEST_F(FolderTableEditingTest, EnterWhileTypingAFolderSavesTheTypedFolder) {
    ClickCell(colFolder, 3);
    Form().CellEditBox.SetText("E:\\Typed then Enter");
    // Posted, not sent, so the key goes through the message queue and is handled while WaitUntil
    // waits. Sending it would call the edit box's window procedure directly.
    PostMessageA(Form().CellEditBox.Handle(), WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(Form().CellEditBox.Handle(), WM_KEYUP, VK_RETURN, 0xC0000001);
    ASSERT_TRUE(WaitUntil([&] { return !Form().Visible(); }, 5000));
    EXPECT_FALSE(Form().ConfigurationOpen);
    // The text was never committed by a click, so finding it in the store shows that it reached
    // the cell before the save. The row also got its "No", stored as 0.
    EXPECT_EQ(StoredString(EntryKey("Folder3"), "Path"), "E:\\Typed then Enter");
    EXPECT_EQ(StoredDword(EntryKey("Folder3"), "ConvertToKappel"), 0u);
}

TEST_F(FolderTableEditingTest, EscWhileInTheYesNoListSavesTheChoice) {
    ClickCell(colVelmark, 1);
    Form().BoolComboBox.SetItemIndex(0);
    PostMessageA(Form().BoolComboBox.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(WaitUntil([&] { return !Form().Visible(); }, 5000));
    // The entry was stored with 0 here, so the 1 can only come from the choice in the list: Esc
    // closes the window without discarding it.
    EXPECT_EQ(StoredDword(EntryKey("Folder1"), "ConvertToVelmark"), 1u);
}

TEST_F(FolderTableEditingTest, AnEditorCommitsToItsCellWhenTheFocusMovesToAnotherControl) {
    ClickCell(colFolder, 2);
    Form().CellEditBox.SetText("D:\\Renamed");
    Form().chkProcessSubFolderFiles.SetFocus();
    EXPECT_EQ(Grid().Cells(colFolder, 2), "D:\\Renamed");
    EXPECT_FALSE(Form().CellEditBox.Visible());
    ClickButton(Form().CloseBtn);
    EXPECT_FALSE(Form().Visible());
    EXPECT_EQ(StoredString(EntryKey("Folder2"), "Path"), "D:\\Renamed");
    // "<None>" is stored as that very text, not as an empty string.
    EXPECT_EQ(StoredString(EntryKey("Folder2"), "StyleSheet"), "<None>");
}

TEST_F(FolderTableEditingTest, ComingBackToTheWindowGivesTheTableTheFocus) {
    // The showing has already opened the edit box on row 1, so no click is needed.
    Form().CellEditBox.SetText("C:\\Jobs\\Renamed");
    // Another window takes the focus: the editor hands its value over.
    TForm other(TFormParams{"Other", 200, 100});
    other.Show();
    SetFocus(other.Handle());
    EXPECT_EQ(Grid().Cells(colFolder, 1), "C:\\Jobs\\Renamed");
    EXPECT_FALSE(Form().CellEditBox.Visible());
    Form().Show();
    SetActiveWindow(Form().Handle());
    // Unlike after a fresh showing, the focus is not in the edit box, which was hidden when it
    // handed its value over.
    EXPECT_EQ(GetFocus(), Grid().Handle());
    other.Hide();
}

}  // namespace
