// Settings the window cannot read: every value it can read is shown, each one
// it cannot is shown as its default and named in one error box, and Close
// writes what the window shows.
#include <algorithm>
#include "ConfigTestSupport.h"
#include "platform/Application.h"

namespace {

class UnreadableSettingsTest : public ConfigWindowTest {
protected:
    // The rows that hold a folder, each as its cells, then the interval box
    // and the check box: what Close writes.
    std::vector<std::string> WhatTheWindowShows() {
        std::vector<std::string> shown;
        for (int row = 1; row < kTableRows; ++row) {
            if (Form().StringGrid.Cells(colFolder, row).empty()) continue;
            std::string cells;
            for (int col = colFolder; col < kTableColumns; ++col) cells += Form().StringGrid.Cells(col, row) + "|";
            shown.push_back(cells);
        }
        shown.push_back("interval " + Form().TimerInterval.Text());
        shown.push_back(Form().chkProcessSubFolderFiles.Checked() ? "sub-folders" : "no sub-folders");
        return shown;
    }
    // The settings key's own values and every entry, as stored.
    static std::vector<std::string> WholeStore() {
        std::vector<std::string> store = StoredEntries();
        store.push_back(RawValue(kSettingsKey, "FolderCheckIntervalInSeconds"));
        store.push_back(RawValue(kSettingsKey, "ProcessSubFolderFiles"));
        return store;
    }
};

TEST_F(UnreadableSettingsTest, EveryReadableValueIsShownTheOthersAsTheirDefaultsAndCloseWritesWhatIsShown) {
    struct Case {
        const char* Name;
        const char* Key;  // the entry holding the broken value; empty for the settings key
        const char* Value;
        DWORD Type;       // REG_NONE: the value is removed
        const char* Data;
        int Col;           // the cell of row 2 that shows the default; colNumber for the settings key's values
        const char* Shown;  // what that cell shows
    };
    const Case cases[] = {
        {"an interval stored as text", "", "FolderCheckIntervalInSeconds", REG_SZ, "45", colNumber, ""},
        {"an interval of several lines", "", "FolderCheckIntervalInSeconds", REG_MULTI_SZ, "45", colNumber, ""},
        {"a sub-folder flag stored as text", "", "ProcessSubFolderFiles", REG_SZ, "1", colNumber, ""},
        {"a missing Kappel flag", "Folder2", "ConvertToKappel", REG_NONE, "", colKappel, "No"},
        {"a Velmark flag stored as text", "Folder2", "ConvertToVelmark", REG_SZ, "Yes", colVelmark, "No"},
        {"a path stored as a number", "Folder2", "Path", REG_DWORD, "", colFolder, ""},
        {"a style sheet stored as a number", "Folder2", "StyleSheet", REG_DWORD, "", colStyleSheet, ""},
    };
    TempDir sheets;
    WriteTextFile(sheets / "Summary.xsl", "<xsl/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearOrvaneRegistry();
        InstallReportGenerator(sheets.Path());
        WriteStartDefaults();
        SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "ProcessSubFolderFiles", 1);
        StoreEntry("Folder1", "C:\\Jobs", 1, 0, "Summary");
        StoreEntry("Folder2", "C:\\Broken", 1, 1, "Summary");
        StoreEntry("Folder3", "C:\\After", 0, 1, "<None>");
        const std::string key = *c.Key ? EntryKey(c.Key) : std::string(kSettingsKey);
        if (c.Type == REG_NONE)
            DeleteRegValue(HKEY_CURRENT_USER, key, c.Value);
        else if (c.Type == REG_DWORD)
            SetRegDword(HKEY_CURRENT_USER, key, c.Value, 1);
        else
            SetRegString(HKEY_CURRENT_USER, key, c.Value, c.Data, c.Type);
        messages->Shown.clear();
        CreateConfigWindow();
        Form().Show();

        ASSERT_EQ(messages->Shown.size(), 1u);
        const std::string& error = messages->Shown[0].Text;
        EXPECT_EQ(messages->Shown[0].Type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_NE(error.find(c.Value), std::string::npos) << error;
        if (*c.Key) {
            EXPECT_NE(error.find(std::string("\"") + c.Key + "\""), std::string::npos) << error;
        }
        EXPECT_NE(error.find("shown as their defaults"), std::string::npos) << error;
        EXPECT_NE(error.find("Close saves what the window shows"), std::string::npos) << error;
        // Every entry is there, before and after the broken one.
        auto& grid = Form().StringGrid;
        EXPECT_EQ(grid.Cells(colFolder, 1), "C:\\Jobs");
        EXPECT_EQ(grid.Cells(colFolder, 3), "C:\\After");
        EXPECT_EQ(grid.Cells(colStyleSheet, 3), "<None>");
        if (c.Col == colNumber) {
            EXPECT_EQ(grid.Cells(colFolder, 2), "C:\\Broken");
            EXPECT_EQ(Form().TimerInterval.Text(), "30");
            EXPECT_EQ(Form().chkProcessSubFolderFiles.Checked(), std::string(c.Value) != "ProcessSubFolderFiles");
        } else {
            EXPECT_EQ(grid.Cells(c.Col, 2), c.Shown);
            EXPECT_TRUE(Form().chkProcessSubFolderFiles.Checked());
        }
        // The showing ran to its end: the editor waits on the first folder cell.
        EXPECT_TRUE(Form().CellEditBox.Visible());

        const std::vector<std::string> shown = WhatTheWindowShows();
        Form().CloseBtn.Click();
        EXPECT_EQ(messages->Shown.size(), 1u);
        EXPECT_FALSE(Form().ConfigurationOpen);
        // What Close wrote reads back without an error, as it was shown.
        Form().Show();
        EXPECT_EQ(messages->Shown.size(), 1u);
        EXPECT_EQ(WhatTheWindowShows(), shown);
        Form().CloseBtn.Click();
        Application().DestroyForms();
    }
}

TEST_F(UnreadableSettingsTest, ABrokenEntryAmongTenHidesNoneAndCloseKeepsTenEntries) {
    for (int i = 1; i <= 10; ++i)
        StoreEntry("Folder" + std::to_string(i), "C:\\Row" + std::to_string(i), 1, i % 2);
    // The store lists Folder1, Folder10, Folder2, ...: the broken entry comes third.
    SetRegString(HKEY_CURRENT_USER, EntryKey("Folder2"), "ConvertToVelmark", "No", REG_SZ);
    CreateConfigWindow();
    Form().Show();
    ASSERT_EQ(messages->Shown.size(), 1u);
    for (int row = 1; row < kTableRows; ++row) EXPECT_FALSE(Form().StringGrid.Cells(colFolder, row).empty()) << row;
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 3), "C:\\Row2");
    EXPECT_EQ(Form().StringGrid.Cells(colVelmark, 3), "No");
    Form().CloseBtn.Click();
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back("Folder" + std::to_string(i));
    std::vector<std::string> names = StoredEntryNames();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // Read again, every entry is complete and none is there twice.
    std::vector<std::string> paths;
    for (const auto& name : StoredEntryNames()) paths.push_back(StoredString(EntryKey(name), "Path"));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
    EXPECT_EQ(StoredDword(EntryKey("Folder3"), "ConvertToVelmark"), 0u);
    messages->Shown.clear();
    Form().Show();
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(UnreadableSettingsTest, AStyleSheetFolderThatCannotBeReadLeavesTheRowsShownAndTheirStyleSheetsAsStored) {
    struct Case {
        const char* Name;
        bool ShownBefore;  // a first showing loaded the store without error
    };
    for (const Case& c : {Case{"first showing", false}, Case{"a later showing", true}}) {
        SCOPED_TRACE(c.Name);
        ClearOrvaneRegistry();
        TempDir sheets;
        WriteTextFile(sheets / "Summary.xsl", "<xsl/>");
        InstallReportGenerator(sheets.Path());
        SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "FolderCheckIntervalInSeconds", 45);
        SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "ProcessSubFolderFiles", 1);
        StoreEntry("Folder1", "C:\\Jobs", 1, 0, "Summary");
        StoreEntry("Folder2", "C:\\Other", 0, 1, "<None>");
        messages->Shown.clear();
        CreateConfigWindow();
        if (c.ShownBefore) {
            Form().Show();
            Form().CloseBtn.Click();
            ASSERT_TRUE(messages->Shown.empty());
        }
        // The report generator's style sheet value can no longer be read: the
        // window says so once and shows every row, the style sheets as stored.
        SetRegString(HKEY_CURRENT_USER, kTabulonKey, "StyleSheetFile", "x", REG_MULTI_SZ);
        const std::vector<std::string> before = WholeStore();
        Form().Show();
        ASSERT_EQ(messages->Shown.size(), 1u);
        EXPECT_NE(messages->Shown[0].Text.find("StyleSheetFile"), std::string::npos) << messages->Shown[0].Text;
        EXPECT_EQ(WhatTheWindowShows(), (std::vector<std::string>{"C:\\Jobs||Yes|No|Summary|",
                                                                  "C:\\Other||No|Yes|<None>|", "interval 45",
                                                                  "sub-folders"}));
        Form().CloseBtn.Click();
        EXPECT_FALSE(Form().ConfigurationOpen);
        EXPECT_EQ(WholeStore(), before);

        // A folder the user adds goes beside them; theirs stay as they were.
        Form().Show();
        Form().StringGrid.SetFocus();
        Form().StringGrid.SetCells(colFolder, 3, "D:\\New");
        Form().StringGrid.SetCells(colKappel, 3, "Yes");
        Form().CloseBtn.Click();
        EXPECT_EQ(StoredString(EntryKey("Folder1"), "Path"), "C:\\Jobs");
        EXPECT_EQ(StoredString(EntryKey("Folder1"), "StyleSheet"), "Summary");
        EXPECT_EQ(StoredString(EntryKey("Folder2"), "Path"), "C:\\Other");
        EXPECT_EQ(StoredString(EntryKey("Folder2"), "StyleSheet"), "<None>");
        EXPECT_EQ(StoredString(EntryKey("Folder3"), "Path"), "D:\\New");
        EXPECT_EQ(StoredDword(kSettingsKey, "FolderCheckIntervalInSeconds"), 45u);
        EXPECT_EQ(StoredDword(kSettingsKey, "ProcessSubFolderFiles"), 1u);
        Application().DestroyForms();
    }
}

}  // namespace
