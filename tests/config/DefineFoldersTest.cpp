#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "support/TestSupport.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

void StoreEntry(const std::string& name, const std::string& path, DWORD kappel, DWORD velmark) {
    const std::string key = std::string(kSettings) + "\\" + name;
    SetRegString(HKEY_CURRENT_USER, key, "Path", path);
    SetRegString(HKEY_CURRENT_USER, key, "StyleSheet", "");
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToKappel", kappel);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToVelmark", velmark);
}

class DefineFoldersTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 30);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 1);
        Application().CreateForm(DefineFoldersForm);
    }
};

TEST_F(DefineFoldersTest, IsCreatedHiddenAndEveryShowingSetsConfigurationOpenAndLoadsTheStore) {
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    StoreEntry("Folder3", "D:\\More", 0, 1);
    EXPECT_FALSE(DefineFoldersForm->Visible());
    EXPECT_FALSE(DefineFoldersForm->ConfigurationOpen);
    DefineFoldersForm->Show();
    EXPECT_TRUE(DefineFoldersForm->ConfigurationOpen);
    EXPECT_EQ(DefineFoldersForm->Caption(), "Halvorn");
    EXPECT_EQ(DefineFoldersForm->TimerInterval.Text(), "30");
    EXPECT_TRUE(DefineFoldersForm->chkProcessSubFolderFiles.Checked());
    const auto& cells = DefineFoldersForm->Cells;
    EXPECT_EQ(cells[1][colFolder], "C:\\Jobs");
    EXPECT_EQ(cells[1][colKappel], "Yes");
    EXPECT_EQ(cells[1][colVelmark], "No");
    EXPECT_EQ(cells[2][colFolder], "D:\\More");
    EXPECT_EQ(cells[3][colFolder], "");
}

TEST_F(DefineFoldersTest, CloseSavesTheTableClearsTheFlagAndHides) {
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    StoreEntry("Folder3", "D:\\More", 0, 1);
    DefineFoldersForm->Show();
    DefineFoldersForm->TimerInterval.SetText("45");
    DefineFoldersForm->CloseBtn.Click();
    EXPECT_FALSE(DefineFoldersForm->ConfigurationOpen);
    EXPECT_FALSE(DefineFoldersForm->Visible());
    EXPECT_TRUE(messages->Shown.empty());
    DWORD value = 0;
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", value));
    EXPECT_EQ(value, 45u);
    // Rows are numbered anew: the entries now stand in rows 1 and 2.
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, std::string(kSettings) + "\\Folder2"));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, std::string(kSettings) + "\\Folder3"));
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, std::string(kSettings) + "\\Folder2", "ConvertToVelmark", value));
    EXPECT_EQ(value, 1u);
}

TEST_F(DefineFoldersTest, AnIntervalBelowTenIsRaisedToTenOnClose) {
    DefineFoldersForm->Show();
    DefineFoldersForm->TimerInterval.SetText("5");
    DefineFoldersForm->CloseBtn.Click();
    EXPECT_EQ(messages->Texts(), std::vector<std::string>{"Minimum time interval allowed is 10 seconds"});
    DWORD value = 0;
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", value));
    EXPECT_EQ(value, 10u);
    EXPECT_FALSE(DefineFoldersForm->Visible());
}

TEST_F(DefineFoldersTest, ShowingAVisibleWindowReloadsNothing) {
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    DefineFoldersForm->Show();
    DefineFoldersForm->Cells[1][colFolder] = "typed, not saved";
    DefineFoldersForm->Show();
    EXPECT_EQ(DefineFoldersForm->Cells[1][colFolder], "typed, not saved");
}

}  // namespace
