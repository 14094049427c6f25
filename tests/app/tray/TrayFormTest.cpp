/*
 * Runs the tray form and the configuration form inside the test process and drives them with sent
 * messages, menu clicks and registry values. The settings a test starts from are stored before
 * CreateForms, because the tray form takes them up while it is being created; later timer ticks
 * read them again. Results are read from the forms' own state, from the registry and from the
 * system's view of the icon and the menus. The forms are globals that CreateForms fills, so a test
 * may use them only after that call.
 */
#include <climits>
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "config/Settings.h"
#include "platform/Application.h"
#include "../RunningProgram.h"
#include "support/ModalWindowUser.h"
#include "support/TestSupport.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

class TrayFormTest : public HalvornTest {
protected:
    // Fills the globals TrayForm and DefineFoldersForm. Both are needed even where a test looks at
    // the tray form alone, since a press on the icon shows the other one.
    void CreateForms() {
        Application().CreateForm(TrayForm);
        Application().CreateForm(DefineFoldersForm);
    }
};

TEST_F(TrayFormTest, FirstStartWritesTheDefaultsAndArmsTheTimer) {
    CreateForms();
    // subFolders starts at 99 so that the 0 expected below can only have come from the registry.
    DWORD interval = 0, subFolders = 99;
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", interval));
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", subFolders));
    EXPECT_EQ(interval, 30u);
    EXPECT_EQ(subFolders, 0u);
    EXPECT_EQ(TrayForm->IntervalSeconds, 30);
    EXPECT_FALSE(TrayForm->ProcessSubFolders);
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 30000u);
    EXPECT_TRUE(TrayForm->CheckTimer.Running());
    EXPECT_FALSE(TrayForm->Busy);
}

TEST_F(TrayFormTest, StoredValuesAreReadAndNeverOverwritten) {
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 10);
    // A number other than 0 and 1 shows two things: that it counts as true, and that it stays 7 in
    // the registry instead of being written back as 1.
    SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 7);
    CreateForms();
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 10000u);
    EXPECT_TRUE(TrayForm->ProcessSubFolders);
    DWORD interval = 0, subFolders = 0;
    RegDwordValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", interval);
    RegDwordValue(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", subFolders);
    EXPECT_EQ(interval, 10u);
    EXPECT_EQ(subFolders, 7u);
}

TEST_F(TrayFormTest, SettingsOfAnotherTypeStillGiveTheIconAndTheMenuAndAreReportedOnceWithTheDefaultsUsed) {
    // The text "10" would be a usable interval if it were converted. The form has to use its
    // default of 30 instead, because the value is not a DWORD.
    SetRegString(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", "10");
    SetRegString(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", "1", REG_MULTI_SZ);
    CreateForms();
    ASSERT_NE(TrayForm, nullptr);
    EXPECT_TRUE(OwnsTrayIcon(TrayForm->Handle()));
    EXPECT_EQ(TrayForm->IntervalSeconds, 30);
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 30000u);
    EXPECT_TRUE(TrayForm->CheckTimer.Running());
    EXPECT_FALSE(TrayForm->ProcessSubFolders);
    // The report waits for the message loop, when every window is there.
    EXPECT_TRUE(messages->Shown.empty());
    ASSERT_TRUE(WaitUntil([&] { return !messages->Shown.empty(); }));
    // Handles what is still waiting in the queue, so that a second report, say one for each bad
    // value, would be counted by the next line.
    Application().ProcessMessages();
    ASSERT_EQ(messages->Shown.size(), 1u);
    const std::string& error = messages->Shown[0].Text;
    EXPECT_NE(error.find("\"FolderCheckIntervalInSeconds\""), std::string::npos) << error;
    EXPECT_NE(error.find("\"ProcessSubFolderFiles\""), std::string::npos) << error;
    EXPECT_TRUE(messages->Shown[0].Type & MB_ICONERROR);
    // Passes read the same values and stay quiet about them.
    for (int pass = 0; pass < 3; ++pass) Application().Guard([] { TrayForm->CheckTimerTimer(); });
    EXPECT_EQ(messages->Shown.size(), 1u);
    // Nothing stored was overwritten, and the menu still ends the program.
    DWORD interval = 0;
    // The read as a DWORD still fails, so the stored text was not replaced by the default 30.
    EXPECT_FALSE(RegDwordValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", interval));
    EXPECT_EQ(TrayForm->TrayMenu.Items().size(), 5u);
    TrayForm->ExitOption->Click();
    EXPECT_FALSE(OwnsTrayIcon(TrayForm->Handle()));
}

TEST_F(TrayFormTest, EveryStoredIntervalGivesAValidTimerInterval) {
    struct Case {
        int seconds;
        UINT milliseconds;
    } cases[] = {
        // Not positive: the default interval, at which the stored one is looked for.
        {INT_MIN, 30000}, {-5, 30000}, {0, 30000}, {1, 1000}, {10, 10000},
        {2147483, 2147483000u},                                  // the longest whole-second interval that fits
        {2147484, USER_TIMER_MAXIMUM}, {INT_MAX, USER_TIMER_MAXIMUM},
    };
    // The product must not overflow or pass USER_TIMER_MAXIMUM, which is 2147483647 ms. 2147483 s
    // gives 2147483000 ms and fits; 2147484 s would give 2147484000 ms and is held at the maximum.
    for (const auto& c : cases) EXPECT_EQ(TimerIntervalMs(c.seconds), c.milliseconds) << c.seconds;
}

TEST_F(TrayFormTest, AZeroOrNegativeStoredIntervalHoldsTheWatchingUntilAUsableOneIsStored) {
    TempDir watched;
    const std::string entry = std::string(kSettings) + "\\Folder1";
    // One watched folder is stored so that a pass has something to list: the Listings count then
    // tells whether a tick ran a pass.
    SetRegString(HKEY_CURRENT_USER, entry, "Path", watched.Path());
    SetRegString(HKEY_CURRENT_USER, entry, "StyleSheet", "<None>");
    SetRegDword(HKEY_CURRENT_USER, entry, "ConvertToKappel", 1);
    SetRegDword(HKEY_CURRENT_USER, entry, "ConvertToVelmark", 0);
    // A tick as the system timer delivers it.
    const auto tick = [] { SendMessageA(TrayForm->CheckTimer.Handle(), WM_TIMER, 1, 0); };
    for (int seconds : {0, -30}) {
        // The registry holds unsigned numbers, so -30 is stored as 4294967266 and has to be
        // understood as negative when it is read back.
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", static_cast<DWORD>(seconds));
        CreateForms();
        EXPECT_TRUE(TrayForm->CheckTimer.Running()) << seconds;
        EXPECT_EQ(TrayForm->CheckTimer.Interval(), 30000u) << seconds;
        tick();
        EXPECT_EQ(TrayForm->FileCalls.Listings, 0u) << seconds;
        EXPECT_TRUE(TrayForm->CheckTimer.Running()) << seconds;

        // A usable interval stored later, as the configuration window stores
        // it, is taken at the next tick, which runs a pass.
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 10);
        // One tick does both: it takes the new interval and runs the pass, so Listings goes from 0
        // to 1 without waiting for another tick.
        tick();
        EXPECT_EQ(TrayForm->CheckTimer.Interval(), 10000u) << seconds;
        EXPECT_TRUE(TrayForm->CheckTimer.Running()) << seconds;
        EXPECT_EQ(TrayForm->FileCalls.Listings, 1u) << seconds;
        // The next round needs a new form, which reads the unusable interval at its creation and
        // starts with a Listings count of 0.
        Application().DestroyForms();
    }
}

TEST_F(TrayFormTest, TheIconIsAddedAtStartAndAgainWhenTheShellRecreatesTheNotificationArea) {
    CreateForms();
    ASSERT_TRUE(OwnsTrayIcon(TrayForm->Handle()));
    // A restarted shell has lost every icon, then broadcasts TaskbarCreated.
    Shell_NotifyIconW(NIM_DELETE, &TrayForm->IconData);
    ASSERT_FALSE(OwnsTrayIcon(TrayForm->Handle()));
    // The system gives the same message number to everyone who registers this name, so the form
    // recognises it. It is sent to this window alone, which leaves other programs' windows out of
    // the test.
    SendMessageA(TrayForm->Handle(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(OwnsTrayIcon(TrayForm->Handle()));
}

TEST_F(TrayFormTest, ALeftButtonPressOnTheIconShowsTheConfigurationWindowAndOtherMouseMessagesDoNothing) {
    CreateForms();
    // The list holds the release and the double-click of the left button as well, so that one
    // click opens the window by its press alone. The release of the right button does nothing
    // either, as the menu belongs to its press.
    for (LPARAM other : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_RBUTTONUP}) {
        SendMessageA(TrayForm->Handle(), WM_TRAYICON, 0, other);
        EXPECT_FALSE(DefineFoldersForm->Visible()) << other;
    }
    SendMessageA(TrayForm->Handle(), WM_TRAYICON, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(DefineFoldersForm->Visible());
    EXPECT_TRUE(DefineFoldersForm->ConfigurationOpen);
}

TEST_F(TrayFormTest, TheMenuHoldsItsItemsInOrderAndPauseToggles) {
    CreateForms();
    const auto& items = TrayForm->TrayMenu.Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->Caption(), "Halvorn Configuration");
    // The three bytes are the ellipsis in UTF-8, the encoding of the captions. The popup menu test
    // below expects the same sign as one UTF-16 unit.
    EXPECT_EQ(items[1]->Caption(), "Recent activity\xE2\x80\xA6");
    EXPECT_EQ(items[2]->Caption(), "Check now");
    EXPECT_EQ(items[3]->Caption(), "Pause");
    EXPECT_EQ(items[4]->Caption(), "Exit");
    TrayForm->Pause1->Click();
    EXPECT_TRUE(TrayForm->Pause1->Checked());
    TrayForm->Pause1->Click();
    EXPECT_FALSE(TrayForm->Pause1->Checked());
    items[0]->Click();
    EXPECT_TRUE(DefineFoldersForm->Visible());
}

TEST_F(TrayFormTest, ARightButtonPressPopsUpTheMenuAtTheCursor) {
    CreateForms();
    SetCursorPos(300, 200);
    const HWND tray = TrayForm->Handle();
    RECT shownAt{};
    // The press is handed over as a function because a popup menu keeps the thread that shows it
    // busy until it closes. The helper therefore has to start the press itself to read the menu
    // while it is open.
    const std::vector<ShownMenuItem> items =
        ReadPopupMenu(tray, [&] { SendMessageA(tray, WM_TRAYICON, 0, WM_RBUTTONDOWN); }, &shownAt);
    EXPECT_EQ(items, (std::vector<ShownMenuItem>{{L"Halvorn Configuration"},
                                                 {L"Recent activity\u2026"},
                                                 {L"Check now"},
                                                 {L"Pause"},
                                                 {L"Exit"}}));
    EXPECT_EQ(shownAt.left, 300);
    EXPECT_EQ(shownAt.top, 200);
    EXPECT_FALSE(DefineFoldersForm->Visible());
}

TEST_F(TrayFormTest, ExitRemovesTheIconAndEndsTheMessageLoop) {
    CreateForms();
    ASSERT_TRUE(OwnsTrayIcon(TrayForm->Handle()));
    TrayForm->ExitOption->Click();
    EXPECT_FALSE(OwnsTrayIcon(TrayForm->Handle()));
    MSG quit;
    // PM_REMOVE takes the quit message out of this thread's queue. Left there, it would end the
    // next message loop that runs on the same thread.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(TrayFormTest, TheWindowMenusCloseCommandIsGrayed) {
    CreateForms();
    UINT state = GetMenuState(GetSystemMenu(TrayForm->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND);
    EXPECT_TRUE(state & MF_GRAYED);
}

}  // namespace
