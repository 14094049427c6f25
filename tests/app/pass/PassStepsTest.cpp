// What a pass does between its steps: a stop asked for inside a conversion
// ends it before the next one; a conversion whose library faulted is not run
// again; a box about one folder waits after the pass while ticks go on.
#include <windows.h>
#include <algorithm>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

class PassStepsTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
        InstallFixtureConverters(libraries);
        CreateForms();
    }
    static long Lines(const std::string& path) {
        const std::string text = ReadTextFile(path);
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }
    TempDir libraries;
};

TEST_F(PassStepsTest, AStopAskedForInsideAConversionEndsThePassBeforeItsNextStep) {
    // The question before the session ends, and Exit, each handled while
    // the Kappel conversion shows the library's box.
    for (const bool session : {true, false}) {
        DeleteFileA((generator.Folder() + "launches.txt").c_str());
        TempDir jobs;
        const std::string f = jobs.Path();
        WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\ntranslate=count,error:asked\n");
        WriteTextFile(f + "b.job", "inspect.pelqor=1,1200\n");
        StoreEntry("Folder1", f, "Stakeout", true, true);
        LRESULT answer = -1;
        messages->OnShow = [&](const ShownMessage&) {
            if (session)
                answer = SendMessageA(TrayForm->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
            else
                TrayForm->ExitOption->Click();
        };
        Pass();
        messages->OnShow = nullptr;
        // The Kappel conversion ran to its end; nothing after it started.
        EXPECT_TRUE(FileExists(f + "a.kpl")) << session;
        EXPECT_EQ(Lines(f + "a.job.translated"), 1) << session;
        EXPECT_FALSE(FileExists(f + "a.vmk")) << session;
        EXPECT_FALSE(FileExists(f + "b.kpl")) << session;
        ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
        EXPECT_TRUE(generator.Launches().empty()) << session;
        EXPECT_FALSE(TrayForm->Busy);
        if (session) {
            // The system hears that a conversion holds the end back.
            EXPECT_EQ(answer, FALSE);
            // Called off: the watching goes on, and asked again outside a
            // conversion the program agrees.
            SendMessageA(TrayForm->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
            Pass();
            EXPECT_TRUE(FileExists(f + "a.vmk"));
            EXPECT_TRUE(FileExists(f + "b.kpl"));
            EXPECT_EQ(SendMessageA(TrayForm->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
            SendMessageA(TrayForm->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
            // The reports this pass launched are written before the next
            // round counts launches afresh.
            ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
        } else {
            // The quit message is for the program's loop; the test's goes on.
            MSG quit;
            EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        }
    }
}

TEST_F(PassStepsTest, AConversionWhoseLibraryFaultedIsNotRunAgainOnTheSameJobFile) {
    TempDir jobs;
    const std::string f = jobs.Path();
    WriteTextFile(f + "crash.job", "inspect.pelqor=1,1200\ntranslate=count,fault\n");
    StoreEntry("Folder1", f, "<None>", true, false);
    // An interval the configuration window accepts as it hides.
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 10);
    const auto passAndClose = [&] {
        Pass();
        DefineFoldersForm->Hide();
        DefineFoldersForm->ConfigurationOpen = false;
    };
    for (int pass = 0; pass < 3; ++pass) passAndClose();
    EXPECT_EQ(Lines(f + "crash.job.translated"), 1);
    EXPECT_EQ(messages->Shown.size(), 1u);
    EXPECT_FALSE(FileExists(f + "crash.kpl"));
    // Written anew, the job file is tried again.
    WriteTextFile(f + "crash.job", "inspect.pelqor=1,1200\ntranslate=count\n");
    passAndClose();
    EXPECT_TRUE(FileExists(f + "crash.kpl"));
    EXPECT_EQ(Lines(f + "crash.job.translated"), 2);
}

TEST_F(PassStepsTest, ABoxAboutOneFolderWaitsAfterThePassAndTicksGoOnRunningPasses) {
    TempDir one, two;
    // A Velmark file refused for an old job needs a log line, and the new log
    // cannot be written beside the old one.
    WriteTextFile(one / "old.job", "inspect.pelqor=1,1000\n");
    MakeDirectory(one / "Halvorn.log.new");
    StoreEntry("Folder1", one.Path(), "<None>", false, true);
    StoreEntry("Folder2", two.Path(), "<None>", false, true);
    int ticksInside = 0;
    bool lookedForAttention = false;
    messages->OnShow = [&](const ShownMessage&) {
        // The box is shown after the pass: nothing is busy while it waits.
        EXPECT_FALSE(TrayForm->Busy);
        lookedForAttention = TrayForm->TrayStatus.Look() == TrayLook::Attention;
        // While it waits, a job file arrives in the other folder and the
        // timer ticks: each tick runs a whole pass over both folders.
        WriteTextFile(two / ("new" + std::to_string(ticksInside) + ".job"), "inspect.pelqor=1,1200\n");
        for (int tick = 0; tick < 2; ++tick) {
            ++ticksInside;
            Application().Guard([] { TrayForm->CheckTimerTimer(); });
        }
    };
    Pass();
    messages->OnShow = nullptr;
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find(one / "Halvorn.log.new"), std::string::npos) << messages->Shown[0].Text;
    EXPECT_TRUE(lookedForAttention);
    EXPECT_EQ(ticksInside, 2);
    EXPECT_TRUE(FileExists(two / "new0.vmk"));
    // Clicked away, the box leaves the icon as the last check left it.
    EXPECT_EQ(TrayForm->TrayStatus.Look(), TrayLook::Plain);
}

TEST_F(PassStepsTest, TheWalkOfALargeTreeLetsMessagesThroughAndExitEndsItThere) {
    TempDir root;
    // Enough folders that walking them takes longer than the program lets
    // messages wait; the one job file lies in the last of them.
    constexpr int kFolders = 3000;
    const auto folder = [&](int i) { return root.Path() + "f" + std::to_string(i) + "\\"; };
    for (int i = 0; i < kFolders; ++i) MakeDirectory(folder(i));
    WriteTextFile(folder(kFolders - 1) + "last.job", "inspect.pelqor=1,1200\n");
    TrayForm->ProcessSubFolders = true;
    const unsigned listingsBefore = TrayForm->FileCalls.Listings;
    unsigned listingsWhenHandled = 0;
    PostedActions actions;
    Application().ProcessMessages();
    actions.Post([&] {
        listingsWhenHandled = TrayForm->FileCalls.Listings - listingsBefore;
        TrayForm->ExitOption->Click();
    });
    TrayForm->ProcessFolder(root.Path(), "<None>", true, false);
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Handled while the tree was still being walked, and nothing after it.
    EXPECT_GT(listingsWhenHandled, 0u);
    EXPECT_LT(listingsWhenHandled, static_cast<unsigned>(kFolders));
    EXPECT_LT(TrayForm->FileCalls.Listings - listingsBefore, static_cast<unsigned>(kFolders) + 1);
    EXPECT_FALSE(FileExists(folder(kFolders - 1) + "last.kpl"));
    EXPECT_FALSE(TrayForm->Busy);
}

}  // namespace
