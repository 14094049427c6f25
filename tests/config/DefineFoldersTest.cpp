#include <algorithm>
#include <cstdio>
#include "ConfigTestSupport.h"
#include "help/HelpForm.h"
#include "platform/Application.h"

namespace {

class DefineFoldersTest : public ConfigWindowTest {};

// A key that lasts only as long as the session: under it no lasting key can be
// made, which is how the tests make a save fail.
bool CreateVolatileKey(HKEY parent, const std::string& name) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST_F(DefineFoldersTest, FirstStartShowsAnEmptyTableThirtyAndAClearedCheckBox) {
    CreateConfigWindow();
    EXPECT_FALSE(Form().Visible());
    EXPECT_FALSE(Form().ConfigurationOpen);
    Form().Show();
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
    EXPECT_EQ(Form().Caption(), "Halvorn");
    EXPECT_EQ(Form().TimerInterval.Text(), "30");
    EXPECT_EQ(Form().AcceptedInterval, 30);
    EXPECT_FALSE(Form().chkProcessSubFolderFiles.Checked());
    const auto& grid = Form().StringGrid;
    const char* headings[] = {"", "Folder for files to convert", "Locate", "Kappel File", "Velmark File",
                              "Style sheet to apply"};
    for (int col = 0; col < kTableColumns; ++col) EXPECT_EQ(grid.Cells(col, 0), headings[col]);
    for (int row = 1; row < kTableRows; ++row) {
        EXPECT_EQ(grid.Cells(colNumber, row), std::to_string(row));
        for (int col = colFolder; col < kTableColumns; ++col) EXPECT_EQ(grid.Cells(col, row), "") << col << row;
    }
    // The editor waits on the first folder cell, with the Browse button beside it.
    EXPECT_EQ(grid.Col(), colFolder);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_TRUE(Form().CellEditBox.Visible());
    EXPECT_EQ(GetFocus(), Form().CellEditBox.Handle());
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(DefineFoldersTest, TheWindowHasItsControlsInTheirPlaces) {
    CreateConfigWindow();
    Form().Show();
    const LONG style = GetWindowLongA(Form().Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    RECT client;
    GetClientRect(Form().Handle(), &client);
    EXPECT_EQ(client.right, 792);

    struct Place {
        TControl* Control;
        int Left, Top, Width, Height;  // 0: sized to its text
        const char* Text;
    };
    auto& f = Form();
    const Place places[] = {
        {&f.StringGrid, 13, 7, 767, 213, ""},
        {&f.Label1, 13, 227, 0, 0, "Time interval for file conversion (seconds):"},
        {&f.TimerInterval, 225, 223, 71, 21, "30"},
        {&f.chkProcessSubFolderFiles, 385, 225, 276, 17, "Process job and Velmark files located in sub-folders"},
        {&f.lblConvertersPrompt, 13, 252, 0, 0, "Install the latest file converters from:"},
        {&f.lblConvertersLink, 202, 252, 0, 0, "Update Office Software"},
        {&f.lblAdditionalStyleSheets, 13, 277, 0, 0, "Download additional style sheets from:"},
        {&f.lblStyleSheetsLink, 202, 277, 0, 0, "Fieldora Style Sheets"},
        {&f.lblDevelopmentRequest, 13, 302, 0, 0, "To make a Custom Style sheet Development request read this"},
        {&f.grpBoxTip, 384, 250, 393, 65, "Tip"},
        {&f.imgProgramIcon, 384 + 9, 250 + 20, 32, 32, ""},
        // The tip's text lies in the group, in the group's own coordinates.
        {&f.lblTip, 48, 18, 329, 33,
         "Click this icon in the notifications area on the taskbar to reopen this configuration screen."},
    };
    for (const auto& place : places) {
        const TBounds bounds = place.Control->Bounds();
        EXPECT_EQ(bounds.Left, place.Left) << place.Text;
        EXPECT_EQ(bounds.Top, place.Top) << place.Text;
        if (place.Width) {
            EXPECT_EQ(bounds.Width, place.Width) << place.Text;
        }
        if (place.Height) {
            EXPECT_EQ(bounds.Height, place.Height) << place.Text;
        }
        if (place.Control != &f.imgProgramIcon) {
            EXPECT_EQ(place.Control->Text(), place.Text);
        }
        EXPECT_TRUE(place.Control->Visible()) << place.Text;
    }
    // The link follows the sentence at its drawn width.
    const TBounds sentence = f.lblDevelopmentRequest.Bounds();
    EXPECT_EQ(f.lblStyleSheetDevelopmentLink.Bounds().Left, sentence.Left + f.lblDevelopmentRequest.TextWidth() + 3);
    EXPECT_EQ(f.lblStyleSheetDevelopmentLink.Bounds().Top, 302);
    EXPECT_EQ(f.lblStyleSheetDevelopmentLink.Text(), "bulletin");
    EXPECT_EQ(f.CloseBtn.Text(), "Close");
    EXPECT_EQ(f.btnHelp.Text(), "Help");
    EXPECT_EQ(f.BrowseBtn.Text(), "Browse...");
    EXPECT_EQ(f.BoolComboBox.Items(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_FALSE(f.BoolComboBox.Visible());
    EXPECT_FALSE(f.StyleSheetComboBox.Visible());
    EXPECT_EQ(f.DefaultButton, &f.CloseBtn);
    EXPECT_EQ(f.CancelButton, &f.CloseBtn);
    // The folder browser keeps its defaults.
    EXPECT_TRUE(f.BrowseFolder1.Flags.Empty());
    EXPECT_FALSE(f.BrowseFolder1.ShowPathInStatusArea);
    EXPECT_FALSE(f.BrowseFolder1.SyncCustomButton);
    EXPECT_FALSE(f.BrowseFolder1.CustomButtonVisible);
}

TEST_F(DefineFoldersTest, LinksAreBlueUnderlinedWithTheHandCursorAndTheWarningIsBold) {
    CreateConfigWindow();
    Form().Show();
    auto fontOf = [](TControl& control) {
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control.Handle(), WM_GETFONT, 0, 0)), sizeof(font), &font);
        return font;
    };
    auto& f = Form();
    for (TLabel* link : {&f.lblConvertersLink, &f.lblStyleSheetsLink, &f.lblStyleSheetDevelopmentLink,
                         &f.lblTabulonInstall}) {
        SCOPED_TRACE(link->Text());
        EXPECT_TRUE(fontOf(*link).lfUnderline);
        HDC dc = GetDC(link->Handle());
        SendMessageA(f.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link->Handle()));
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
        ReleaseDC(link->Handle(), dc);
        SendMessageA(link->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
        EXPECT_TRUE(GetWindowLongA(link->Handle(), GWL_STYLE) & SS_NOTIFY);
    }
    EXPECT_FALSE(fontOf(f.lblConvertersPrompt).lfUnderline);
    EXPECT_EQ(fontOf(f.lblTabulonWarning).lfWeight, FW_BOLD);
    EXPECT_EQ(fontOf(f.Label1).lfWeight, FW_NORMAL);
    EXPECT_EQ(fontOf(f.Label1).lfHeight, -11);
    EXPECT_STREQ(fontOf(f.Label1).lfFaceName, "MS Sans Serif");
}

TEST_F(DefineFoldersTest, TabGoesThroughTheTableItsEditorsAndTheSettingsInOrder) {
    CreateConfigWindow();
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    Form().Show();
    // Every editor visible at once, as they would be one after another.
    Form().BoolComboBox.SetVisible(true);
    Form().StyleSheetComboBox.SetVisible(true);
    auto& f = Form();
    const std::vector<HWND> expected = {f.CellEditBox.Handle(),   f.BrowseBtn.Handle(),
                                        f.BoolComboBox.Handle(),  f.StyleSheetComboBox.Handle(),
                                        f.TimerInterval.Handle(), f.chkProcessSubFolderFiles.Handle(),
                                        f.CloseBtn.Handle(),      f.btnHelp.Handle(),
                                        f.StringGrid.Handle()};
    HWND at = f.StringGrid.Handle();
    for (HWND next : expected) {
        at = GetNextDlgTabItem(f.Handle(), at, FALSE);
        EXPECT_EQ(at, next);
    }
}

TEST_F(DefineFoldersTest, WithoutTheReportGeneratorTheWarningShowsAndTheWindowIsTallerWithTheButtonsKeptAtTheBottom) {
    CreateConfigWindow();
    ASSERT_FALSE(Form().ReportGeneratorInstalled);
    Form().Show();
    RECT window;
    GetWindowRect(Form().Handle(), &window);
    EXPECT_EQ(window.bottom - window.top, 408);
    EXPECT_TRUE(Form().lblTabulonWarning.Visible());
    EXPECT_TRUE(Form().lblTabulonInstall.Visible());
    EXPECT_EQ(Form().lblTabulonWarning.Text(),
              "The Tabulon program is not installed - style sheets cannot be applied. Install from:");
    EXPECT_EQ(Form().lblTabulonInstall.Text(), "Tabulon Installation");
    const int shift = ClientHeight() - 380;
    EXPECT_EQ(Form().lblTabulonWarning.Bounds().Top, 326 + shift);
    EXPECT_EQ(Form().lblTabulonWarning.Bounds().Left, 12);
    EXPECT_EQ(Form().lblTabulonInstall.Bounds().Top, 325 + shift);
    EXPECT_EQ(Form().lblTabulonInstall.Bounds().Left, 602);
    EXPECT_EQ(Form().CloseBtn.Bounds().Top, 347 + shift);
    EXPECT_EQ(Form().btnHelp.Bounds().Top, 347 + shift);
    EXPECT_EQ(Form().CloseBtn.Bounds().Left, 318);
    EXPECT_EQ(Form().btnHelp.Bounds().Left, 417);
    // Controls not kept at the bottom stay where they are.
    EXPECT_EQ(Form().grpBoxTip.Bounds().Top, 250);
    // Without the report generator no style sheet is offered.
    EXPECT_TRUE(Form().StyleSheetComboBox.Items().empty());
}

TEST_F(DefineFoldersTest, WithTheReportGeneratorTheWarningIsHiddenAndTheWindowIsShorter) {
    TempDir sheets;
    InstallReportGenerator(sheets.Path());
    CreateConfigWindow();
    ASSERT_TRUE(Form().ReportGeneratorInstalled);
    Form().Show();
    RECT window;
    GetWindowRect(Form().Handle(), &window);
    EXPECT_EQ(window.bottom - window.top, 390);
    EXPECT_FALSE(Form().lblTabulonWarning.Visible());
    EXPECT_FALSE(Form().lblTabulonInstall.Visible());
    const int shift = ClientHeight() - 380;
    EXPECT_LT(shift, 0);
    EXPECT_EQ(Form().CloseBtn.Bounds().Top, 347 + shift);
    EXPECT_EQ(Form().btnHelp.Bounds().Top, 347 + shift);
    EXPECT_EQ(Form().StyleSheetFolder, sheets.Path());
}

TEST_F(DefineFoldersTest, RowsOneAndThreeAreSavedUnderTheirRowNumbersAndComeBackInRowsOneAndTwo) {
    CreateConfigWindow();
    ShowAndLeaveTheEditor();
    auto& grid = Form().StringGrid;
    grid.SetCells(colFolder, 1, "C:\\Jobs");
    grid.SetCells(colKappel, 1, "Yes");
    grid.SetCells(colVelmark, 1, "No");
    grid.SetCells(colFolder, 3, "D:\\Missing folder");
    grid.SetCells(colKappel, 3, "No");
    grid.SetCells(colVelmark, 3, "Yes");
    Form().TimerInterval.SetText("45");
    Form().chkProcessSubFolderFiles.SetChecked(true);
    Form().CloseBtn.Click();
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_FALSE(Form().ConfigurationOpen);
    EXPECT_FALSE(Form().Visible());
    EXPECT_EQ(StoredEntryNames(), (std::vector<std::string>{"Folder1", "Folder3"}));
    EXPECT_EQ(StoredString(EntryKey("Folder1"), "Path"), "C:\\Jobs");
    EXPECT_EQ(StoredDword(EntryKey("Folder1"), "ConvertToKappel"), 1u);
    EXPECT_EQ(StoredDword(EntryKey("Folder1"), "ConvertToVelmark"), 0u);
    EXPECT_EQ(StoredString(EntryKey("Folder1"), "StyleSheet"), "");
    EXPECT_EQ(StoredString(EntryKey("Folder3"), "Path"), "D:\\Missing folder");
    EXPECT_EQ(StoredDword(EntryKey("Folder3"), "ConvertToVelmark"), 1u);
    EXPECT_EQ(StoredDword(kSettingsKey, "FolderCheckIntervalInSeconds"), 45u);
    EXPECT_EQ(StoredDword(kSettingsKey, "ProcessSubFolderFiles"), 1u);

    Form().Show();
    EXPECT_TRUE(Form().ConfigurationOpen);
    EXPECT_EQ(grid.Cells(colFolder, 1), "C:\\Jobs");
    EXPECT_EQ(grid.Cells(colFolder, 2), "D:\\Missing folder");
    EXPECT_EQ(grid.Cells(colKappel, 2), "No");
    EXPECT_EQ(grid.Cells(colVelmark, 2), "Yes");
    EXPECT_EQ(grid.Cells(colFolder, 3), "");
    EXPECT_EQ(Form().TimerInterval.Text(), "45");
    EXPECT_TRUE(Form().chkProcessSubFolderFiles.Checked());
    Form().CloseBtn.Click();
    EXPECT_EQ(StoredEntryNames(), (std::vector<std::string>{"Folder1", "Folder2"}));
}

TEST_F(DefineFoldersTest, TenEntriesComeBackInTheRegistrysOrderAndAreNumberedAnew) {
    for (int row = 1; row <= 10; ++row) StoreEntry("Folder" + std::to_string(row), "C:\\Row" + std::to_string(row), 0, 0);
    CreateConfigWindow();
    Form().Show();
    const std::vector<int> shown = {1, 10, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int row = 1; row <= 10; ++row)
        EXPECT_EQ(Form().StringGrid.Cells(colFolder, row), "C:\\Row" + std::to_string(shown[row - 1]));
    Form().CloseBtn.Click();
    EXPECT_EQ(StoredString(EntryKey("Folder2"), "Path"), "C:\\Row10");
    EXPECT_EQ(StoredString(EntryKey("Folder10"), "Path"), "C:\\Row9");
    EXPECT_EQ(StoredEntryNames().size(), 10u);
}

TEST_F(DefineFoldersTest, OnlyTheFirstTenEntriesAreShownAndTheNextSaveRenamesThemAndKeepsTheOthers) {
    for (int i = 1; i <= 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "Entry%02d", i);
        StoreEntry(name, std::string("C:\\") + name, 1, 1);
    }
    CreateConfigWindow();
    Form().Show();
    for (int row = 1; row <= 10; ++row) {
        char path[16];
        std::snprintf(path, sizeof(path), "C:\\Entry%02d", row);
        EXPECT_EQ(Form().StringGrid.Cells(colFolder, row), path);
    }
    Form().CloseBtn.Click();
    // The two the window did not show are still watched.
    const std::vector<std::string> expected = {"Entry11", "Entry12", "Folder1", "Folder10", "Folder2", "Folder3",
                                               "Folder4", "Folder5",  "Folder6", "Folder7",  "Folder8", "Folder9"};
    EXPECT_EQ(StoredEntryNames(), expected);
    EXPECT_EQ(StoredString(EntryKey("Folder10"), "Path"), "C:\\Entry10");
    EXPECT_EQ(StoredString(EntryKey("Entry12"), "Path"), "C:\\Entry12");
}

TEST_F(DefineFoldersTest, OnlyAnExactYesIsSavedAsTrue) {
    CreateConfigWindow();
    ShowAndLeaveTheEditor();
    const std::vector<std::pair<std::string, DWORD>> cases = {
        {"Yes", 1}, {"No", 0}, {"", 0}, {"yes", 0}, {"YES", 0}, {"Yes ", 0}, {"True", 0}, {"1", 0}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        Form().StringGrid.SetCells(colFolder, row, "C:\\Case" + std::to_string(row));
        Form().StringGrid.SetCells(colKappel, row, cases[i].first);
        Form().StringGrid.SetCells(colVelmark, row, cases[i].first);
    }
    Form().CloseBtn.Click();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string key = EntryKey("Folder" + std::to_string(i + 1));
        EXPECT_EQ(StoredDword(key, "ConvertToKappel"), cases[i].second) << "\"" << cases[i].first << "\"";
        EXPECT_EQ(StoredDword(key, "ConvertToVelmark"), cases[i].second) << "\"" << cases[i].first << "\"";
    }
}

TEST_F(DefineFoldersTest, StyleSheetsThatStillExistAreKeptAndOthersAreDropped) {
    TempDir sheets;
    WriteTextFile(sheets / "Summary.xsl", "<xsl/>");
    WriteTextFile(sheets / "Export.xslt", "<xsl/>");
    InstallReportGenerator(sheets.Path());
    StoreEntry("Folder1", "C:\\A", 0, 0, "Summary");
    StoreEntry("Folder2", "C:\\B", 0, 0, "Export");
    StoreEntry("Folder3", "C:\\C", 0, 0, "<None>");
    StoreEntry("Folder4", "C:\\D", 0, 0, "Removed");
    StoreEntry("Folder5", "C:\\E", 0, 0, "<none>");
    CreateConfigWindow();
    Form().Show();
    const std::vector<std::string> shown = {"Summary", "Export", "<None>", "", ""};
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(Form().StringGrid.Cells(colStyleSheet, row), shown[row - 1]);
    // A style sheet removed while the window is open is not saved either.
    Form().StringGrid.SetCells(colStyleSheet, 4, "Summary");
    DeleteFileA((sheets / "Summary.xsl").c_str());
    Form().CloseBtn.Click();
    EXPECT_EQ(StoredString(EntryKey("Folder1"), "StyleSheet"), "");
    EXPECT_EQ(StoredString(EntryKey("Folder2"), "StyleSheet"), "Export");
    EXPECT_EQ(StoredString(EntryKey("Folder3"), "StyleSheet"), "<None>");
    EXPECT_EQ(StoredString(EntryKey("Folder4"), "StyleSheet"), "");
    EXPECT_EQ(StoredString(EntryKey("Folder5"), "StyleSheet"), "");
}

TEST_F(DefineFoldersTest, WithoutAStyleSheetFolderEveryStyleSheetIsShownAndSavedEmpty) {
    TempDir sheets;
    WriteTextFile(sheets / "Summary.xsl", "<xsl/>");
    struct Case {
        const char* Name;
        bool Installed;
    };
    for (const Case& c : {Case{"not installed", false}, Case{"no style sheet file value", true}}) {
        SCOPED_TRACE(c.Name);
        ClearOrvaneRegistry();
        WriteStartDefaults();
        if (c.Installed) InstallReportGenerator("");
        StoreEntry("Folder1", "C:\\A", 1, 0, "<None>");
        StoreEntry("Folder2", "C:\\B", 0, 1, "Summary");
        CreateConfigWindow();
        Form().Show();
        EXPECT_EQ(Form().StyleSheetFolder, "");
        EXPECT_EQ(Form().StringGrid.Cells(colStyleSheet, 1), "");
        EXPECT_EQ(Form().StringGrid.Cells(colStyleSheet, 2), "");
        Form().CloseBtn.Click();
        EXPECT_EQ(StoredString(EntryKey("Folder1"), "StyleSheet"), "");
        EXPECT_EQ(StoredString(EntryKey("Folder2"), "StyleSheet"), "");
        Application().DestroyForms();
    }
}

TEST_F(DefineFoldersTest, TheStyleSheetListOffersEachStyleSheetOnceAtEveryShowing) {
    TempDir sheets;
    WriteTextFile(sheets / "Summary.xsl", "<xsl/>");
    WriteTextFile(sheets / "Summary.xslt", "<xsl/>");
    WriteTextFile(sheets / "Export.xslt", "<xsl/>");
    WriteTextFile(sheets / "Site.report.xsl", "<xsl/>");
    WriteTextFile(sheets / "Hidden.xsl", "<xsl/>");
    SetFileAttributesA((sheets / "Hidden.xsl").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    MakeDirectory(sheets / "Folder.xsl");
    WriteTextFile(sheets / "Notes.txt", "");
    InstallReportGenerator(sheets.Path());
    CreateConfigWindow();
    for (int showing = 0; showing < 2; ++showing) {
        Form().Show();
        auto items = Form().StyleSheetComboBox.Items();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), "<None>");
        // In the file system's listing order, which is not looked at here.
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<std::string>{"<None>", "Export", "Hidden", "Site.report", "Summary"}));
        Form().CloseBtn.Click();
    }
}

TEST_F(DefineFoldersTest, CloseWithFiveRaisesTheIntervalToTenOnceAndSavesIt) {
    CreateConfigWindow();
    Form().Show();
    Form().TimerInterval.SetText("5");
    Form().CloseBtn.Click();
    EXPECT_EQ(messages->Texts(), std::vector<std::string>{"Minimum time interval allowed is 10 seconds"});
    EXPECT_EQ(messages->Shown[0].Caption, "Error");
    EXPECT_EQ(StoredDword(kSettingsKey, "FolderCheckIntervalInSeconds"), 10u);
    EXPECT_FALSE(Form().Visible());
    EXPECT_FALSE(Form().ConfigurationOpen);
}

TEST_F(DefineFoldersTest, CloseWithLettersKeepsTheLastAcceptedIntervalAndComplainsTwice) {
    CreateConfigWindow();
    Form().Show();
    Form().TimerInterval.SetText("ten");
    Form().CloseBtn.Click();
    EXPECT_EQ(messages->Texts(), (std::vector<std::string>{"Invalid interval entry", "Invalid interval entry"}));
    EXPECT_EQ(StoredDword(kSettingsKey, "FolderCheckIntervalInSeconds"), 30u);
    EXPECT_FALSE(Form().Visible());
    EXPECT_FALSE(Form().ConfigurationOpen);
}

TEST_F(DefineFoldersTest, IntervalTextsAreCheckedWhenTheBoxLosesTheFocus) {
    struct Case {
        const char* Typed;
        int Accepted;
        std::vector<std::string> Messages;
        const char* BoxAfter;
    };
    const Case cases[] = {
        {"45", 45, {}, "45"},
        {" +12 ", 12, {}, " +12 "},
        {"10", 10, {}, "10"},
        {"9", 10, {"Minimum time interval allowed is 10 seconds"}, "10"},
        {"-3", 10, {"Minimum time interval allowed is 10 seconds"}, "10"},
        {"12a", 30, {"Invalid interval entry"}, "12a"},
        {"", 30, {"Invalid interval entry"}, ""},
        {"99999999999", 30, {"Invalid interval entry"}, "99999999999"},
    };
    CreateConfigWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        Form().Show();
        Form().AcceptedInterval = 30;
        messages->Shown.clear();
        Form().TimerInterval.SetFocus();
        Form().TimerInterval.SetText(c.Typed);
        Form().chkProcessSubFolderFiles.SetFocus();
        EXPECT_EQ(Form().AcceptedInterval, c.Accepted);
        EXPECT_EQ(messages->Texts(), c.Messages);
        EXPECT_EQ(Form().TimerInterval.Text(), c.BoxAfter);
        if (!c.Messages.empty() && c.Accepted == 10) {
            EXPECT_EQ(GetFocus(), Form().TimerInterval.Handle());
        }
        Form().TimerInterval.SetText("30");
        Form().CloseBtn.Click();
    }
}

TEST_F(DefineFoldersTest, AStoredIntervalBelowTenIsShownAndRaisedWhenTheUserLeavesTheBox) {
    SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "FolderCheckIntervalInSeconds", 7);
    CreateConfigWindow();
    Form().Show();
    EXPECT_EQ(Form().TimerInterval.Text(), "7");
    Form().TimerInterval.SetFocus();
    Form().chkProcessSubFolderFiles.SetFocus();
    EXPECT_EQ(messages->Texts(), std::vector<std::string>{"Minimum time interval allowed is 10 seconds"});
    EXPECT_EQ(Form().TimerInterval.Text(), "10");
}

TEST_F(DefineFoldersTest, TitleBarCloseWithFiveComplainsAndShowsTheWindowAgainReloaded) {
    CreateConfigWindow();
    Form().Show();
    Form().TimerInterval.SetText("5");
    SendMessageA(Form().Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(messages->Texts(), std::vector<std::string>{"Minimum time interval allowed is 10 seconds"});
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
    EXPECT_EQ(Form().TimerInterval.Text(), "30");
    EXPECT_EQ(StoredDword(kSettingsKey, "FolderCheckIntervalInSeconds"), 30u);
}

TEST_F(DefineFoldersTest, TitleBarCloseWithAnAcceptableIntervalHidesWithoutSavingAndKeepsTheCycleHeld) {
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    CreateConfigWindow();
    Form().Show();
    Form().StringGrid.SetCells(colFolder, 2, "C:\\Not saved");
    Form().TimerInterval.SetText("60");
    SendMessageA(Form().Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(StoredEntryNames(), std::vector<std::string>{"Folder1"});
    EXPECT_EQ(StoredDword(kSettingsKey, "FolderCheckIntervalInSeconds"), 30u);
}

TEST_F(DefineFoldersTest, MinimizingNeitherHidesNorSaves) {
    CreateConfigWindow();
    Form().Show();
    const int closeTop = Form().CloseBtn.Bounds().Top;
    Form().TimerInterval.SetText("60");
    ShowWindow(Form().Handle(), SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(Form().Handle()));
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
    EXPECT_EQ(StoredDword(kSettingsKey, "FolderCheckIntervalInSeconds"), 30u);
    Form().Show();
    EXPECT_FALSE(IsIconic(Form().Handle()));
    EXPECT_EQ(Form().TimerInterval.Text(), "60");
    EXPECT_EQ(Form().CloseBtn.Bounds().Top, closeTop);
}

TEST_F(DefineFoldersTest, ShowingAVisibleWindowReloadsNothing) {
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    CreateConfigWindow();
    Form().Show();
    Form().StringGrid.SetCells(colFolder, 1, "typed, not saved");
    Form().Show();
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 1), "typed, not saved");
}

TEST_F(DefineFoldersTest, ASettingsKeyThatCannotBeOpenedKeepsTheWindowOpen) {
    // Under a volatile key no lasting key can be made, so the save cannot
    // open the settings key.
    ClearOrvaneRegistry();
    ASSERT_TRUE(CreateVolatileKey(HKEY_CURRENT_USER, "Software\\Orvane"));
    CreateConfigWindow();
    Form().TimerInterval.SetText("40");
    Form().Show();
    // Nothing was loaded: the box keeps what it showed.
    EXPECT_EQ(Form().TimerInterval.Text(), "40");
    Form().CloseBtn.Click();
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(messages->Shown[0].Text, "Cannot open Registry entry");
    EXPECT_EQ(messages->Shown[0].Caption, "Halvorn");
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kSettingsKey));
}

TEST_F(DefineFoldersTest, AWriteErrorDuringTheSaveIsReportedAndKeepsTheWindowOpen) {
    // A volatile settings key cannot hold lasting entry keys.
    ClearOrvaneRegistry();
    ASSERT_TRUE(CreateVolatileKey(HKEY_CURRENT_USER, kSettingsKey));
    SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "FolderCheckIntervalInSeconds", 30);
    SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "ProcessSubFolderFiles", 0);
    CreateConfigWindow();
    ShowAndLeaveTheEditor();
    Form().StringGrid.SetCells(colFolder, 1, "C:\\Jobs");
    Form().CloseBtn.Click();
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find("Folder1"), std::string::npos) << messages->Shown[0].Text;
    EXPECT_EQ(messages->Shown[0].Type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
}

TEST_F(DefineFoldersTest, AnEntryWithoutPathShowsAnEmptyFolderAndIsDroppedByTheNextSave) {
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    SetRegDword(HKEY_CURRENT_USER, EntryKey("NoPath"), "ConvertToKappel", 1);
    SetRegDword(HKEY_CURRENT_USER, EntryKey("NoPath"), "ConvertToVelmark", 0);
    CreateConfigWindow();
    Form().Show();
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 2), "");
    EXPECT_EQ(Form().StringGrid.Cells(colKappel, 2), "Yes");
    Form().CloseBtn.Click();
    EXPECT_EQ(StoredEntryNames(), std::vector<std::string>{"Folder1"});
}

TEST_F(DefineFoldersTest, MoreThanTenEntriesAreAllStillCompleteAfterCloseWithoutAnEdit) {
    for (int i = 1; i <= 12; ++i)
        StoreEntry("Folder" + std::to_string(i), "C:\\Row" + std::to_string(i), i % 2, i % 3 == 0 ? 1 : 0);
    const std::vector<std::string> before = StoredFolders();
    CreateConfigWindow();
    Form().Show();
    // The store lists Folder1, Folder10, Folder11, Folder12, Folder2, ...: the
    // window shows the first ten, and Folder8 and Folder9 stay out of it.
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 10), "C:\\Row7");
    Form().CloseBtn.Click();
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(StoredFolders(), before);
    EXPECT_EQ(StoredEntryNames().size(), 12u);
    EXPECT_EQ(StoredString(EntryKey("Folder8"), "Path"), "C:\\Row8");
    EXPECT_EQ(StoredString(EntryKey("Folder9"), "Path"), "C:\\Row9");
    // Closing again changes nothing more.
    Form().Show();
    Form().CloseBtn.Click();
    EXPECT_EQ(StoredFolders(), before);
}

TEST_F(DefineFoldersTest, ASaveThatFailsHalfWayLosesNoEntry) {
    // Under a volatile settings key the entries that exist can be written
    // again, but no lasting new one can be made: the save fails at the first
    // key it has to create.
    ClearOrvaneRegistry();
    ASSERT_TRUE(CreateVolatileKey(HKEY_CURRENT_USER, kSettingsKey));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(CreateVolatileKey(HKEY_CURRENT_USER, std::string(kSettingsKey) + "\\Folder" + std::to_string(i)));
        StoreEntry("Folder" + std::to_string(i), "C:\\Row" + std::to_string(i), 1, 0);
    }
    WriteStartDefaults();
    const std::vector<std::string> before = StoredFolders();
    CreateConfigWindow();
    Form().Show();
    // Shown in the store's order, the entries change places on the way back
    // (Folder10's goes to Folder2, Folder2's to Folder3, ...): a ring.
    Form().CloseBtn.Click();
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(messages->Shown[0].Type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(Form().ConfigurationOpen);
    EXPECT_EQ(StoredFolders(), before);
}

TEST_F(DefineFoldersTest, LeavingTheWindowWithTheFocusInTheIntervalBoxChecksNothingThere) {
    CreateConfigWindow();
    Form().Show();
    Form().TimerInterval.SetFocus();
    Form().TimerInterval.SetText("5");
    // Another program's window takes the focus.
    UniqueWindow other(CreateWindowExA(0, "STATIC", "Another program", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                       nullptr, GetModuleHandleA(nullptr), nullptr));
    SetForegroundWindow(other.get());
    SetFocus(other.get());
    ASSERT_NE(GetFocus(), Form().TimerInterval.Handle());
    EXPECT_TRUE(messages->Shown.empty());
    other.reset();
    // Hidden by the title bar with the focus in the box: the hiding's check
    // alone complains, and the window comes back.
    Form().Show();
    Form().TimerInterval.SetFocus();
    Form().TimerInterval.SetText("5");
    SendMessageA(Form().Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(messages->Texts(), std::vector<std::string>{"Minimum time interval allowed is 10 seconds"});
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
}

TEST_F(DefineFoldersTest, HelpShowsTheHelpWindowAndLeavesThisOneOpen) {
    CreateConfigWindow();
    Application().CreateForm(HelpDisplayForm);
    Form().Show();
    ClickButton(Form().btnHelp);
    EXPECT_TRUE(HelpDisplayForm->Visible());
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(Form().ConfigurationOpen);
}

}  // namespace
