/*
 * Runs the tray form's watch pass against registry contents set up by each test, and checks what a
 * pass reads, when it is skipped and what it reports. The fixture creates both forms before a test
 * stores anything, so the form begins with an interval of 30 seconds and takes up stored values
 * only at the next pass. A pass is started either directly through GetFoldersList or through Tick,
 * which also meets the conditions that make the form skip it. Error boxes are collected in
 * messages->Shown, whose size therefore tells how often a fault was reported.
 */
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "support/TestSupport.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

// Writes all four values of an entry, so a test that needs one absent deletes it afterwards.
void StoreEntry(const std::string& name, const std::string& path, const std::string& styleSheet, DWORD kappel,
                DWORD velmark) {
    const std::string key = std::string(kSettings) + "\\" + name;
    SetRegString(HKEY_CURRENT_USER, key, "Path", path);
    SetRegString(HKEY_CURRENT_USER, key, "StyleSheet", styleSheet);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToKappel", kappel);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToVelmark", velmark);
}

class WatchCycleTest : public HalvornTest {
protected:
    // The base set-up runs first. The forms exist before the test body stores its values, which is
    // why the tests can tell a pass that read the store from one that did not.
    void SetUp() override {
        HalvornTest::SetUp();
        Application().CreateForm(TrayForm);
        Application().CreateForm(DefineFoldersForm);
    }
    // A tick as the timer delivers it: through the application's guard.
    void Tick() { Application().Guard([] { TrayForm->CheckTimerTimer(); }); }
};

TEST_F(WatchCycleTest, EveryEntryIsReadInTheRegistrysOrderAsOneStarJoinedText) {
    StoreEntry("Folder2", "C:\\Two", "Stakeout", 1, 0);
    // 5 checks that any number but 0 counts as yes: it comes out as -1, just as 1 does.
    StoreEntry("Folder10", "C:\\Ten", "", 0, 5);
    StoreEntry("Folder1", "C:\\Jobs", "<None>", 0, 1);
    StoreEntry("Added from outside", "D:\\Other", "Report", 1, 1);
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 45);
    SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 1);

    std::vector<std::string> list;
    TrayForm->GetFoldersList(list);
    // The order is that of the key names as text, not of creation or number: "Folder10" comes
    // before "Folder2" because "1" sorts before "2".
    EXPECT_EQ(list, (std::vector<std::string>{"D:\\Other*Report*-1*-1", "C:\\Jobs*<None>*0*-1", "C:\\Ten**0*-1",
                                              "C:\\Two*Stakeout*-1*0"}));
    // The same call that lists the entries also takes over the interval and the subfolder setting,
    // and sets the timer in milliseconds.
    EXPECT_EQ(TrayForm->IntervalSeconds, 45);
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 45000u);
    EXPECT_TRUE(TrayForm->ProcessSubFolders);
}

TEST_F(WatchCycleTest, AMissingProgramKeyLeavesTheListAndTheTimerAsTheyWere) {
    ClearOrvaneRegistry();
    // The list starts filled, to show that without the program key it is not even cleared.
    std::vector<std::string> list{"kept"};
    TrayForm->GetFoldersList(list);
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 30000u);
}

// FolderData undoes the joining done by GetFoldersList. Two stars in a row give an empty style
// sheet, and the flags may be words as well as -1 and 0.
TEST_F(WatchCycleTest, EntryTextsSplitIntoTheirFourFields) {
    struct Case {
        const char* text;
        const char* path;
        const char* styleSheet;
        bool kappel, velmark;
    } cases[] = {
        {"C:\\Jobs*<None>*0*-1", "C:\\Jobs", "<None>", false, true},
        {"C:\\Jobs**-1*0", "C:\\Jobs", "", true, false},
        {"D:\\Survey data*Stakeout*True*false", "D:\\Survey data", "Stakeout", true, false},
    };
    for (const auto& c : cases) {
        std::string path, styleSheet;
        // The flags start as the opposite of what is expected, so one that FolderData left unset
        // would fail the test.
        bool kappel = !c.kappel, velmark = !c.velmark;
        TTrayForm::FolderData(c.text, path, styleSheet, kappel, velmark);
        EXPECT_EQ(path, c.path) << c.text;
        EXPECT_EQ(styleSheet, c.styleSheet) << c.text;
        EXPECT_EQ(kappel, c.kappel) << c.text;
        EXPECT_EQ(velmark, c.velmark) << c.text;
    }
}

TEST_F(WatchCycleTest, AnAbsentBooleanIsReportedWithAnErrorNamingTheValue) {
    StoreEntry("Folder1", "C:\\Jobs", "", 1, 1);
    DeleteRegValue(HKEY_CURRENT_USER, std::string(kSettings) + "\\Folder1", "ConvertToKappel");
    Tick();
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find("\"ConvertToKappel\""), std::string::npos) << messages->Shown[0].Text;
    // The busy mark must be taken back after a failed pass too, or each later tick would be
    // skipped.
    EXPECT_FALSE(TrayForm->Busy);
}

TEST_F(WatchCycleTest, EachGuardSkipsTheTickWithoutReadingTheStore) {
    // A tick that reads the store takes the new interval and fails on the
    // broken entry; a skipped tick does neither.
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 77);
    StoreEntry("Folder1", "C:\\Jobs", "", 1, 1);
    DeleteRegValue(HKEY_CURRENT_USER, std::string(kSettings) + "\\Folder1", "ConvertToVelmark");

    struct Guard {
        const char* name;
        std::function<void(bool)> set;
    } guards[] = {
        {"Busy", [](bool on) { TrayForm->Busy = on; }},
        {"Pause", [](bool on) { TrayForm->Pause1->SetChecked(on); }},
        {"ConfigurationOpen", [](bool on) { DefineFoldersForm->ConfigurationOpen = on; }},
    };
    for (const auto& guard : guards) {
        guard.set(true);
        Tick();
        // 30 rather than 77 shows that the skipped tick did not even read the interval.
        EXPECT_EQ(TrayForm->IntervalSeconds, 30) << guard.name;
        EXPECT_TRUE(messages->Shown.empty()) << guard.name;
        // Released before the next one is set, so each condition is shown to hold the tick back on
        // its own.
        guard.set(false);
    }
    // The counter-check: with nothing set, the same store gives both the new interval and the box,
    // so the silence above came from the conditions.
    Tick();
    EXPECT_EQ(TrayForm->IntervalSeconds, 77);
    EXPECT_EQ(messages->Shown.size(), 1u);
}

TEST_F(WatchCycleTest, NoPassStartsWhileAnEarlierPassesErrorBoxIsOpen) {
    StoreEntry("Folder1", "C:\\Jobs", "", 1, 1);
    DeleteRegValue(HKEY_CURRENT_USER, std::string(kSettings) + "\\Folder1", "ConvertToKappel");
    // Ticks that arrive while the box is open are handled in its message loop.
    int ticksInsideBox = 0;
    // Runs while the outer Tick is still showing its box, so these three ticks are nested inside
    // that pass.
    messages->OnShow = [&](const ShownMessage&) {
        for (; ticksInsideBox < 3; ++ticksInsideBox) Tick();
    };
    Tick();
    EXPECT_EQ(ticksInsideBox, 3);
    EXPECT_EQ(messages->Shown.size(), 1u);
    // Once it is closed, the next pass that finds a new fault reports again.
    messages->OnShow = nullptr;
    // The value was absent before and now has the wrong type. That is a different fault, so it is
    // not taken for the one already reported.
    SetRegString(HKEY_CURRENT_USER, std::string(kSettings) + "\\Folder1", "ConvertToKappel", "1");
    Tick();
    EXPECT_EQ(messages->Shown.size(), 2u);
}

TEST_F(WatchCycleTest, AValueThatCannotBeReadIsReportedOnceUntilItChangesAndTheIntervalStaysAsItWas) {
    const std::string entry = std::string(kSettings) + "\\Folder1";
    StoreEntry("Folder1", "C:\\Jobs", "", 1, 1);
    SetRegString(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", "45");
    SetRegString(HKEY_CURRENT_USER, entry, "ConvertToKappel", "Yes");
    std::vector<std::string> list;
    TrayForm->GetFoldersList(list);
    // One box for both, each named with where it is.
    ASSERT_EQ(messages->Shown.size(), 1u);
    // Refers to an element of Shown, so it must not be used once further ticks may have added
    // messages.
    const std::string& error = messages->Shown[0].Text;
    EXPECT_NE(error.find("\"FolderCheckIntervalInSeconds\""), std::string::npos) << error;
    EXPECT_NE(error.find("\"Folder1\": The registry value \"ConvertToKappel\""), std::string::npos) << error;
    EXPECT_EQ(TrayForm->IntervalSeconds, 30);
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 30000u);
    // The unreadable flag counts as no, and the entry is still watched.
    EXPECT_EQ(list, std::vector<std::string>{"C:\\Jobs**0*-1"});
    for (int pass = 0; pass < 3; ++pass) Tick();
    EXPECT_EQ(messages->Shown.size(), 1u);

    // Changed and still wrong: reported again, once.
    SetRegString(HKEY_CURRENT_USER, entry, "ConvertToKappel", "True");
    // The first tick reports the changed value and the second stays silent, which makes 2 boxes in
    // all.
    Tick();
    Tick();
    ASSERT_EQ(messages->Shown.size(), 2u);
    // The interval is still unreadable at this point but unchanged, so the new box must leave it
    // out.
    EXPECT_EQ(messages->Shown[1].Text.find("Interval"), std::string::npos) << messages->Shown[1].Text;
    // Mended, then broken again: reported again.
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 45);
    Tick();
    EXPECT_EQ(TrayForm->IntervalSeconds, 45);
    // The same wrong text as at the start. It is reported again because a good read came in
    // between.
    SetRegString(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", "45");
    Tick();
    EXPECT_EQ(messages->Shown.size(), 3u);
    // Not the default: the pace the watching had, and the timer as it was.
    EXPECT_EQ(TrayForm->IntervalSeconds, 45);
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 45000u);
}

TEST_F(WatchCycleTest, AnIntervalThatCannotBeReadLeavesTheTimersCountRunningOn) {
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
    Tick();
    ASSERT_EQ(TrayForm->CheckTimer.Interval(), 1000u);
    // The timer's next tick must come within its interval of the last one
    // after a failed read, as before it.
    SetRegString(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", "1");
    int ticks = 0;
    // The form's own handler is kept, so that the counting one can pass each tick on to it and it
    // can be put back at the end.
    const TNotifyEvent tick = TrayForm->CheckTimer.OnTimer;
    TrayForm->CheckTimer.OnTimer = [&] {
        ++ticks;
        tick();
    };
    // At 1000 ms a tick, three ticks take about 3 seconds, well inside the limit of 10. A timer
    // restarted with a longer interval by the failed read would show here as too few ticks.
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }, 10000));
    EXPECT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(TrayForm->IntervalSeconds, 1);
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 1000u);
    // The counting handler refers to local variables of this test, so it must be gone before they
    // are.
    TrayForm->CheckTimer.OnTimer = tick;
}

TEST_F(WatchCycleTest, ATickHandledWhileTheProgramClosesReadsNothingAndShowsNoBox) {
    // The next pass would report this value.
    SetRegString(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", "45");
    // The tick waits in the queue when the user chooses Exit, which lets the
    // waiting messages through before the program ends.
    PostMessageA(TrayForm->CheckTimer.Handle(), WM_TIMER, 1, 0);
    TrayForm->ExitOption->Click();
    EXPECT_TRUE(messages->Shown.empty());
    MSG quit;
    // Shows that Exit asked the program to end, and takes the quit message out of the queue, where
    // it would otherwise end the next message loop on this thread.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(WatchCycleTest, AnEntryWithoutAFolderIsPassedOver) {
    const std::string noPath = std::string(kSettings) + "\\NoPath";
    // This entry has no Path value at all, while EmptyPath has an empty one. Both are left out of
    // the list, and neither is reported as a fault.
    SetRegDword(HKEY_CURRENT_USER, noPath, "ConvertToKappel", 1);
    SetRegDword(HKEY_CURRENT_USER, noPath, "ConvertToVelmark", 1);
    StoreEntry("EmptyPath", "", "Report", 1, 1);
    StoreEntry("Folder1", "C:\\Jobs", "", 1, 0);
    SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 1);
    std::vector<std::string> list;
    TrayForm->GetFoldersList(list);
    EXPECT_EQ(list, std::vector<std::string>{"C:\\Jobs**-1*0"});
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(WatchCycleTest, AWindowOpenFromTheTrayHoldsPassesUntilClosedWithClose) {
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 60);
    DefineFoldersForm->Show();
    Tick();
    EXPECT_EQ(TrayForm->IntervalSeconds, 30);
    // The title bar's close box only hides the window.
    DefineFoldersForm->Close();
    EXPECT_FALSE(DefineFoldersForm->Visible());
    Tick();
    // Still 30 although the window is hidden: passes are held by ConfigurationOpen, which hiding
    // does not clear, and not by whether the window is visible.
    EXPECT_EQ(TrayForm->IntervalSeconds, 30);
    DefineFoldersForm->Show();
    // The Close button is what clears the mark, so the next tick reads the stored 60.
    DefineFoldersForm->CloseBtn.Click();
    EXPECT_FALSE(DefineFoldersForm->ConfigurationOpen);
    Tick();
    EXPECT_EQ(TrayForm->IntervalSeconds, 60);
}

}  // namespace
