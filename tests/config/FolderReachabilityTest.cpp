// Rows whose folder cannot be reached show so at once, in grey with a tip
// that says so; the store is not touched by it.
#include "ConfigTestSupport.h"
#include "platform/Application.h"

namespace {

class FolderReachabilityTest : public ConfigWindowTest {
protected:
    bool ShownUnreachable(int row) {
        const bool greyed = Form().StringGrid.CellGreyed(colFolder, row);
        const std::string& tip = Form().StringGrid.CellTip(colFolder, row);
        EXPECT_EQ(greyed, !tip.empty()) << row;
        if (greyed) {
            EXPECT_EQ(tip, Form().StringGrid.Cells(colFolder, row) + " (cannot be reached)");
        }
        return greyed;
    }
};

TEST_F(FolderReachabilityTest, EachFolderThatCannotBeReachedIsGreyedWithATipAndTheStoreStaysAsItIs) {
    struct Case {
        const char* Name;
        std::string Path;
        bool Reachable;
    };
    TempDir temp;
    MakeDirectory(temp / "Jobs");
    const Case cases[] = {
        {"an existing folder", temp / "Jobs", true},
        {"an existing folder with a separator at its end", temp / "Jobs\\", true},
        {"a missing folder", temp / "Gone", false},
        {"a file, not a folder", temp / "Notes.txt", false},
        {"a drive that is not there", "Q:\\Survey\\Jobs", false},
        {"a share that is not there", "\\\\nosuchserver\\survey\\Jobs", false},
    };
    WriteTextFile(temp / "Notes.txt", "");
    for (size_t i = 0; i < std::size(cases); ++i)
        StoreEntry("Folder" + std::to_string(i + 1), cases[i].Path, 1, 0);
    const std::vector<std::string> before = StoredEntries();
    CreateConfigWindow();
    Form().Show();
    EXPECT_TRUE(messages->Shown.empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(Form().StringGrid.Cells(colFolder, row), cases[i].Path);
        EXPECT_EQ(ShownUnreachable(row), !cases[i].Reachable);
    }
    for (int row = static_cast<int>(std::size(cases)) + 1; row < kTableRows; ++row) EXPECT_FALSE(ShownUnreachable(row));
    Form().CloseBtn.Click();
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(StoredEntries(), before);
}

TEST_F(FolderReachabilityTest, AFolderTypedOrBackAgainIsShownAsItIsNow) {
    TempDir temp;
    const std::string jobs = temp / "Jobs";
    StoreEntry("Folder1", jobs, 1, 0);
    CreateConfigWindow();
    Form().Show();
    EXPECT_TRUE(ShownUnreachable(1));

    // Typed into the folder cell: the row shows what the new folder is.
    Form().CellEditBox.SetText(temp.Path());
    Form().StringGrid.SetFocus();
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 1), temp.Path());
    EXPECT_FALSE(ShownUnreachable(1));
    ClickCell(colFolder, 2);
    Form().CellEditBox.SetText(temp / "Missing");
    Form().StringGrid.SetFocus();
    EXPECT_TRUE(ShownUnreachable(2));
    ClickCell(colFolder, 2);
    Form().CellEditBox.SetText("");
    Form().StringGrid.SetFocus();
    EXPECT_FALSE(ShownUnreachable(2));

    // The folder is back by the next showing.
    SendMessageA(Form().Handle(), WM_CLOSE, 0, 0);
    MakeDirectory(jobs);
    Form().Show();
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 1), jobs);
    EXPECT_FALSE(ShownUnreachable(1));
}

}  // namespace
