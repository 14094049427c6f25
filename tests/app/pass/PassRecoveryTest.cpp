// A pass meets the program ending, a faulting library, a report generator that
// does not finish, and an error in one entry: what is left of the pass, and
// what the passes after it still do.
#include <windows.h>
#include <algorithm>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

class PassRecoveryTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
    }
    std::vector<std::string> LaunchedReports() const {
        std::vector<std::string> reports;
        for (const auto& launch : generator.Launches()) {
            const std::vector<std::string> parts = QuotedParts(ParametersOf(launch.CommandLine));
            if (parts.size() == 3) reports.push_back(parts[2]);
        }
        std::sort(reports.begin(), reports.end());
        return reports;
    }
    void ForgetLaunches() const { DeleteFileA((generator.Folder() + "launches.txt").c_str()); }
    TempDir libraries;
};

TEST_F(PassRecoveryTest, ExitChosenDuringAPassEndsItBeforeItsNextStep) {
    CreateForms();
    TempDir one, two;
    for (const char* job : {"a.job", "b.job", "c.job"}) {
        WriteTextFile(one / job, "job");
        WriteTextFile(two / job, "job");
    }
    StoreEntry("Folder1", one.Path(), "Stakeout", false, false);
    StoreEntry("Folder2", two.Path(), "Stakeout", false, false);
    // Chosen in the message handled after the first launch.
    PostedActions actions;
    Application().ProcessMessages();
    actions.Post([] { TrayForm->ExitOption->Click(); });
    Pass();
    // The quit message is for the program's loop; the test's goes on.
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_FALSE(TrayForm->Busy);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), 1u);
    // A pass that starts once the program is ending does nothing either.
    TrayForm->ProcessFolder(one.Path(), "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), 1u);
}

TEST_F(PassRecoveryTest, AFaultWhileInspectingOneJobFileIsShownOnceAndThePassGoesOn) {
    InstallFixtureConverters(libraries);
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    WriteTextFile(f + "bad.job", "inspect.munto=fault\n");
    for (const char* good : {"a.job", "c.job", "e.job"}) WriteTextFile(f + good, "inspect.pelqor=1,1200\n");
    StoreEntry("Folder1", f, "Stakeout", true, false);
    TempDir later;
    WriteTextFile(later / "later.job", "inspect.darvix=1,500\n");
    StoreEntry("Folder2", later.Path(), "<None>", true, false);

    for (int pass = 0; pass < 3; ++pass) Pass();
    ASSERT_EQ(messages->Shown.size(), 1u);
    const std::string& text = messages->Shown[0].Text;
    EXPECT_EQ(text.rfind("Access violation at address ", 0), 0u) << text;
    EXPECT_NE(text.find(f + "bad.job"), std::string::npos) << text;
    EXPECT_FALSE(TrayForm->Busy);
    for (const char* made : {"a.kpl", "c.kpl", "e.kpl"}) EXPECT_TRUE(FileExists(f + made)) << made;
    EXPECT_TRUE(FileExists(later / "later.kpl"));
    // The faulting file is left for the pass, and not inspected again while
    // it stays as it is: each inspection would run the faulting code again.
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(FileExists(f + "a(Stakeout).htm"));
    EXPECT_FALSE(FileExists(f + "bad(Stakeout).htm"));
    const auto inspections = [&] {
        const std::string asked = ReadTextFile(f + "bad.job.asked");
        return std::count(asked.begin(), asked.end(), '\n');
    };
    EXPECT_EQ(inspections(), 1);

    // Written anew, the file is a new file: inspected again, its fault shown
    // again, once.
    WriteTextFile(f + "bad.job", "inspect.munto=fault\ninspect.darvix=fault\n");
    Pass();
    Pass();
    EXPECT_EQ(messages->Shown.size(), 2u);
    EXPECT_EQ(inspections(), 2);
}

TEST_F(PassRecoveryTest, WhatAConversionShowsComesOnceForAJobFileAsItIsAndEachMessage) {
    InstallFixtureConverters(libraries);
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    // Both outputs of each job fail: the Velmark conversion of reported.job
    // reports the same text as its Kappel conversion, and crash.job faults at
    // the same place twice (the library, loaded anew, may lie elsewhere);
    // outputs.job names each output in its report.
    const std::string reported = "inspect.munto=1,300\ntranslate=error:bad point,nooutput\n";
    const std::string crash = "inspect.pelqor=1,1200\ntranslate=fault\n";
    WriteTextFile(f + "reported.job", reported);
    WriteTextFile(f + "crash.job", crash);
    WriteTextFile(f + "outputs.job", "inspect.munto=1,300\ntranslate=erroroutput,nooutput\n");
    StoreEntry("Folder1", f, "<None>", true, true);
    // An interval the configuration window accepts as it hides.
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 10);
    int configurationShown = 0;
    // The user closes the configuration window that a fault brought up.
    const auto passAndClose = [&] {
        Pass();
        if (!DefineFoldersForm->Visible()) return;
        ++configurationShown;
        DefineFoldersForm->Hide();
        DefineFoldersForm->ConfigurationOpen = false;
    };
    const auto count = [&](const std::string& part) {
        return std::count_if(messages->Shown.begin(), messages->Shown.end(),
                             [&](const ShownMessage& shown) { return shown.Text.find(part) != std::string::npos; });
    };
    const std::string badPoint = "Job file conversion error: bad point";
    const std::string fault = " encountered during job file conversion";

    for (int pass = 0; pass < 3; ++pass) passAndClose();
    EXPECT_EQ(count(badPoint), 1);
    EXPECT_EQ(count(fault), 1);
    EXPECT_EQ(count("Job file conversion error: " + f + "outputs.kpl"), 1);
    EXPECT_EQ(count("Job file conversion error: " + f + "outputs.vmk"), 1);
    EXPECT_EQ(messages->Shown.size(), 4u) << messages->Texts().back();
    EXPECT_EQ(configurationShown, 1);

    // Written anew, a job file is a new file: what its conversion shows
    // comes again, once.
    WriteTextFile(f + "reported.job", reported + "again\n");
    WriteTextFile(f + "crash.job", crash + "again\n");
    for (int pass = 0; pass < 2; ++pass) passAndClose();
    EXPECT_EQ(count(badPoint), 2);
    EXPECT_EQ(count(fault), 2);
    EXPECT_EQ(messages->Shown.size(), 6u) << messages->Texts().back();
    EXPECT_EQ(configurationShown, 2);
}

TEST_F(PassRecoveryTest, AReportIsNotLaunchedAgainWhileItsPreviousLaunchStillRuns) {
    CreateForms();
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "job");
    WriteTextFile(jobs / "b.vmk", "export");
    generator.Hold(true);
    for (int pass = 0; pass < 4; ++pass) TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    EXPECT_TRUE(WaitUntil([&] { return generator.Launches().size() >= 2; }));
    generator.Hold(false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), (std::vector<std::string>{jobs / "a(Stakeout).htm", jobs / "b(Stakeout).htm"}));
    EXPECT_TRUE(FileExists(jobs / "a(Stakeout).htm"));

    // Once the generator has ended, a report it did not write is launched again.
    DeleteFileA((jobs / "a(Stakeout).htm").c_str());
    TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), 3u);
    EXPECT_TRUE(FileExists(jobs / "a(Stakeout).htm"));
}

TEST_F(PassRecoveryTest, AStyleSheetThatCannotBeReadIsShownOnceAndEveryOtherJobAndEntryGoesOn) {
    InstallFixtureConverters(libraries);
    CreateForms();
    TempDir one, two, three;
    for (const TempDir* folder : {&one, &two, &three}) WriteTextFile(*folder / "a.job", "inspect.pelqor=1,1200\n");
    StoreEntry("Folder1", one.Path(), "Stakeout", false, false);
    // Its style sheet is gone: its job files are converted all the same.
    StoreEntry("Folder2", two.Path(), "Missing", true, false);
    StoreEntry("Folder3", three.Path(), "Stakeout", false, false);

    for (int pass = 0; pass < 3; ++pass) Pass();
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find(styleSheets.Path() + "Missing.xslt"), std::string::npos)
        << messages->Shown[0].Text;
    EXPECT_FALSE(TrayForm->Busy);
    EXPECT_TRUE(FileExists(two / "a.kpl"));
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), (std::vector<std::string>{one / "a(Stakeout).htm", three / "a(Stakeout).htm"}));

    // Mended, the next pass makes its reports and shows nothing.
    ForgetLaunches();
    styleSheets.Add("Missing.xsl", "htm");
    Pass();
    EXPECT_EQ(messages->Shown.size(), 1u);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), std::vector<std::string>{two / "a(Missing).htm"});
    // Gone once more, it is shown once more.
    DeleteFileA((styleSheets.Path() + "Missing.xsl").c_str());
    Pass();
    Pass();
    EXPECT_EQ(messages->Shown.size(), 2u);
}

TEST_F(PassRecoveryTest, AWronglyTypedStyleSheetOrReportGeneratorFolderIsShownOnceAndEveryOtherJobAndEntryGoesOn) {
    InstallFixtureConverters(libraries);
    struct Case {
        const char* Name;
        HKEY Root;
        const char* Key;
        const char* Value;
        const char* Named;  // what the box names
    };
    const Case cases[] = {
        {"the style sheet folder", HKEY_CURRENT_USER, "Software\\Orvane\\Tabulon", "StyleSheetFile", "StyleSheetFile"},
        {"the report generator's install folder", HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Tabulon", "",
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Tabulon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        messages->Shown.clear();
        ForgetLaunches();
        CreateForms();
        TempDir one, two;
        for (const TempDir* folder : {&one, &two}) WriteTextFile(*folder / "a.job", "inspect.pelqor=1,1200\n");
        StoreEntry("Folder1", one.Path(), "Stakeout", false, false);
        StoreEntry("Folder2", two.Path(), "Stakeout", true, false);
        SetRegDword(c.Root, c.Key, c.Value, 1);

        for (int pass = 0; pass < 3; ++pass) Pass();
        ASSERT_EQ(messages->Shown.size(), 1u);
        EXPECT_NE(messages->Shown[0].Text.find(c.Named), std::string::npos) << messages->Shown[0].Text;
        EXPECT_FALSE(TrayForm->Busy);
        EXPECT_TRUE(FileExists(two / "a.kpl"));
        ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
        EXPECT_TRUE(LaunchedReports().empty());

        // Mended, the next pass makes the reports and shows nothing; broken
        // again, it is shown again.
        styleSheets.Register();
        generator.Register();
        Pass();
        EXPECT_EQ(messages->Shown.size(), 1u);
        ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
        EXPECT_EQ(LaunchedReports(), (std::vector<std::string>{one / "a(Stakeout).htm", two / "a(Stakeout).htm"}));
        SetRegDword(c.Root, c.Key, c.Value, 1);
        WriteTextFile(one / "b.job", "inspect.pelqor=1,1200\n");
        Pass();
        EXPECT_EQ(messages->Shown.size(), 2u);
        Application().DestroyForms();
        styleSheets.Register();
        generator.Register();
    }
}

}  // namespace
