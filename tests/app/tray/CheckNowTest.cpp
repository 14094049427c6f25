// "Check now" in the tray menu: one pass at once, also while paused, none
// while a pass runs, and the timer's interval counted afresh after it.
#include <windows.h>
#include <string>
#include <vector>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "support/ModalWindowUser.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

// The passes so far: each searches the one watched folder once.
unsigned Passes() { return TrayForm->FileCalls.Listings; }

// The tray menu as the system shows it after a right click on the icon.
std::vector<ShownMenuItem> ShownMenu() {
    const HWND tray = TrayForm->Handle();
    return ReadPopupMenu(tray, [&] { SendMessageA(tray, WM_TRAYICON, 0, WM_RBUTTONDOWN); });
}

class CheckNowTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        InstallFixtureConverters(libraries);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 2);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
        StoreEntry("Folder1", jobs.Path(), "<None>", true, false);
    }
    TempDir libraries, jobs;
};

TEST_F(CheckNowTest, WhilePausedItRunsOnePassAndThePauseStays) {
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    CreateForms();
    // The user pauses the watching.
    TrayForm->Pause1->SetChecked(false);
    TrayForm->Pause1->Click();
    ASSERT_TRUE(TrayForm->Pause1->Checked());
    TrayForm->CheckNow->Click();
    ASSERT_TRUE(WaitUntil([] { return Passes() > 0; }));
    Application().ProcessMessages();
    EXPECT_EQ(Passes(), 1u);
    EXPECT_TRUE(FileExists(jobs / "a.kpl"));
    EXPECT_TRUE(TrayForm->Pause1->Checked());
    EXPECT_EQ(std::wstring(TrayForm->IconData.szTip), L"Halvorn \u2014 paused");
    // Still paused: a tick does nothing.
    Application().Guard([] { TrayForm->CheckTimerTimer(); });
    EXPECT_EQ(Passes(), 1u);
    EXPECT_EQ(TrayForm->Activity.Record.Events().size(), 1u);
}

TEST_F(CheckNowTest, WhileAPassRunsItIsGreyedAndRunsNoSecondPass) {
    // Two job files that take a while: the pass lets messages through
    // between them.
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\ntranslate=sleep:150\n");
    WriteTextFile(jobs / "b.job", "inspect.pelqor=1,1200\ntranslate=sleep:150\n");
    CreateForms();
    EXPECT_FALSE(ShownMenu().at(2).Greyed);

    PostedActions inside;
    bool ran = false, mayStart = true;
    std::vector<ShownMenuItem> menu;
    inside.Post([&] {
        ran = true;
        mayStart = TrayForm->PassMayStart();
        menu = ShownMenu();
        TrayForm->CheckNow->Click();
    });
    Pass();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(mayStart);
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[2], (ShownMenuItem{L"Check now", true}));
    EXPECT_EQ(menu[1], (ShownMenuItem{L"Recent activity\u2026", false}));
    Application().ProcessMessages();
    EXPECT_EQ(Passes(), 1u);
    EXPECT_TRUE(FileExists(jobs / "a.kpl"));
    EXPECT_TRUE(FileExists(jobs / "b.kpl"));
}

TEST_F(CheckNowTest, WhileTheConfigurationWindowIsOpenItIsGreyedAndDoesNothing) {
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    CreateForms();
    DefineFoldersForm->Show();
    ASSERT_TRUE(DefineFoldersForm->ConfigurationOpen);
    EXPECT_TRUE(ShownMenu().at(2).Greyed);
    TrayForm->CheckNow->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Passes(), 0u);
}

TEST_F(CheckNowTest, TwoClicksBeforeTheCheckRunsMakeOnePass) {
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    CreateForms();
    TrayForm->CheckNow->Click();
    TrayForm->CheckNow->Click();
    ASSERT_TRUE(WaitUntil([] { return Passes() > 0; }));
    Application().ProcessMessages();
    EXPECT_EQ(Passes(), 1u);
}

TEST_F(CheckNowTest, TheTimerCountsItsWholeIntervalAfreshAfterTheCheck) {
    // The check's pass takes most of the 2-second interval, which the timer
    // began counting as the pass read it: without a fresh count the next
    // tick would come soon after the check.
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\ntranslate=sleep:1500\n");
    CreateForms();
    TrayForm->CheckNow->Click();
    ASSERT_TRUE(WaitUntil([] { return Passes() > 0; }));
    const ULONGLONG checked = GetTickCount64();
    EXPECT_TRUE(FileExists(jobs / "a.kpl"));
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 2000u);

    TrayForm->Pause1->SetChecked(false);
    ASSERT_TRUE(WaitUntil([] { return Passes() > 1; }, 10000));
    EXPECT_GE(GetTickCount64() - checked, 1900u);
}

}  // namespace
