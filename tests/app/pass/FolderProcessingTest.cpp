// One folder entry's work: the folder list, the file lists, the reports and
// the files left for a later pass.
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "platform/Exception.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

// The folder list as the search order defines it, one search per need: a
// folder's own sub-folders together, then the subtree of each in turn.
void ReferenceSubFolders(const std::string& folder, std::vector<std::string>& list) {
    // Each path ends with a backslash, which the recursion relies on: the next search pattern is
    // made by appending "*.*" directly to it.
    std::vector<std::string> children;
    // The attribute mask names hidden entries but no system ones, so a system folder never becomes
    // a child and its whole subtree drops out with it. The directory bit is still tested on each
    // result, because a search with this mask can also return plain files.
    for (const auto& found : FindFiles(folder + "*.*", faDirectory | faHidden))
        if ((found.Attr & faDirectory) && found.Name != "." && found.Name != "..")
            children.push_back(folder + found.Name + "\\");
    // All children go in before any of them is entered. For A, B, A\A1, A\A1\Deep and B\B1 the
    // order is A, B, A\A1, A\A1\Deep, B\B1: siblings stay together, yet A's subtree is finished
    // before B's begins, so this is not a strict breadth-first walk.
    list.insert(list.end(), children.begin(), children.end());
    for (const auto& child : children) ReferenceSubFolders(child, list);
}

// Replaces the whole attribute set and ignores the result, so a failed call shows up only through
// the expectations of the test that made it.
void SetAttributes(const std::string& path, DWORD attributes) { SetFileAttributesA(path.c_str(), attributes); }

// Fixture for the folder tests. It puts one readable style sheet in place and creates the forms,
// so each test can drive TrayForm directly and compare the launches the generator recorded.
class FolderProcessingTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // The second argument becomes the extension of the reports, which is why the tests expect
        // names such as a(Stakeout).htm. The tests pass the sheet's name without its .xsl.
        styleSheets.Add("Stakeout.xsl", "htm");
        CreateForms();
    }

    // The inputs of the recorded launches, by report path.
    std::vector<std::pair<std::string, std::string>> LaunchedReports() const { return generator.Reports(); }

    std::string StyleSheet() const { return styleSheets.Path() + "Stakeout.xsl"; }
};

// With both conversion flags false and no style sheet chosen, a pass has no work, even though a
// job file without a report lies in the folder.
TEST_F(FolderProcessingTest, AnEntryThatAsksForNothingDoesNothing) {
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "job");
    for (const char* styleSheet : {"<None>", ""}) {
        TrayForm->ProcessFolder(jobs.Path(), styleSheet, false, false);
        EXPECT_FALSE(TrayForm->Busy);
    }
    // Not even a missing folder's style sheet is looked at.
    TrayForm->ProcessFolder(jobs / "missing", "<None>", false, false);
    // Launches are read only once the generators are idle; read earlier, a launch not yet recorded
    // would go unnoticed and the check for none would pass wrongly.
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
}

TEST_F(FolderProcessingTest, SubFoldersComeLevelByLevelWithHiddenOnesAndWithoutSystemOnes) {
    TempDir root;
    // The folder old.job has a job file's extension but must be listed as a sub-folder like the
    // others.
    for (const char* folder : {"A", "B", "A\\A1", "A\\A2", "A\\A1\\Deep", "B\\B1", "Hidden", "Hidden\\Inner", "System",
                               "System\\Inner", "old.job"})
        MakeDirectory(root / folder);
    WriteTextFile(root / "A\\file.txt", "not a folder");
    SetAttributes(root / "Hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    SetAttributes(root / "System", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);

    std::vector<std::string> list, expected;
    TrayForm->CollectSubFolders(root.Path(), list);
    ReferenceSubFolders(root.Path(), expected);
    EXPECT_EQ(list, expected);
    // Eleven folders were made; System and System\Inner are left out, which leaves nine. Hidden
    // and Hidden\Inner stay in.
    EXPECT_EQ(list.size(), 9u);
    EXPECT_EQ(std::count(list.begin(), list.end(), root / "Hidden\\Inner\\"), 1);
    for (const auto& folder : list) EXPECT_EQ(folder.find(root / "System"), std::string::npos) << folder;
    // Every folder of the first level comes before any folder further down.
    const auto firstDeeper = std::find_if(list.begin(), list.end(), [&](const std::string& folder) {
        return folder.find('\\', root.Path().size()) != folder.size() - 1;
    });
    // The first level holds A, B, Hidden and old.job. As there are exactly four such folders, a
    // first deeper one at index 4 means none of them comes later.
    EXPECT_EQ(std::distance(list.begin(), firstDeeper), 4);
}

// Covers which files count as input: job files and exports in either letter case, hidden or
// system, but not directories named like them, nor jobs whose report is already there.
TEST_F(FolderProcessingTest, EachJobFileGetsItsReportFromItsVelmarkExportWhenOneLiesBesideIt) {
    TempDir jobs;
    const std::string f = jobs.Path();
    WriteTextFile(f + "a.job", "job");
    WriteTextFile(f + "a.vmk", "export");
    WriteTextFile(f + "b.job", "job");
    WriteTextFile(f + "c.vmk", "export");
    WriteTextFile(f + "done.job", "job");
    // The report that already exists is what keeps done.job out of the expected list.
    WriteTextFile(f + "done(Stakeout).htm", "report");
    WriteTextFile(f + "UPPER.JOB", "job");
    WriteTextFile(f + "hidden.job", "job");
    SetAttributes(f + "hidden.job", FILE_ATTRIBUTE_HIDDEN);
    WriteTextFile(f + "system.job", "job");
    SetAttributes(f + "system.job", FILE_ATTRIBUTE_SYSTEM);
    MakeDirectory(f + "old.job");
    MakeDirectory(f + "folder.vmk");
    // A directory of the report's name does not count as the report.
    WriteTextFile(f + "dir.job", "job");
    MakeDirectory(f + "dir(Stakeout).htm");
    WriteTextFile(f + "notes.txt", "other");

    // Held, the generators write no report during the pass, so the report of
    // a.job is still missing when the Velmark export a.vmk comes up.
    generator.Hold(true);
    TrayForm->ProcessFolder(f, "Stakeout", false, false);
    EXPECT_FALSE(TrayForm->Busy);
    generator.Hold(false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());

    // The pairs stand in byte order of the report path, so UPPER comes before a. The report
    // a(Stakeout).htm appears once, made from a.vmk, although a.job would lead to the same name;
    // c.vmk needs no job file beside it.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {f + "UPPER(Stakeout).htm", f + "UPPER.JOB"}, {f + "a(Stakeout).htm", f + "a.vmk"},
        {f + "b(Stakeout).htm", f + "b.job"},         {f + "c(Stakeout).htm", f + "c.vmk"},
        {f + "dir(Stakeout).htm", f + "dir.job"},     {f + "hidden(Stakeout).htm", f + "hidden.job"},
        {f + "system(Stakeout).htm", f + "system.job"}};
    EXPECT_EQ(LaunchedReports(), expected);
    // A constant argument count shows that no path was split into two parameters or joined to its
    // neighbour.
    for (const auto& launch : generator.Launches()) EXPECT_EQ(launch.ArgumentCount, 4) << launch.CommandLine;
    EXPECT_TRUE(FileExists(f + "a(Stakeout).htm"));
    EXPECT_FALSE(FileExists(f + "old(Stakeout).htm"));

    // The next pass finds the reports made and starts nothing more.
    const size_t launched = generator.Launches().size();
    // The launch record is not cleared here, so the count goes on from the first pass: seven
    // launches become eight. Six reports now exist as files, while dir(Stakeout).htm is still a
    // directory and dir.job is started again.
    TrayForm->ProcessFolder(f, "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), launched + 1) << "only the report hidden behind a directory is missing";
}

// Runs the same tree twice, first without and then with sub-folders, and hands over the folder
// without its final separator the second time.
TEST_F(FolderProcessingTest, SubFoldersAreProcessedOnlyWhenAskedAndTheFolderMayEndWithOrWithoutTheSeparator) {
    TempDir jobs;
    const std::string f = jobs.Path();
    for (const char* folder : {"Sub", "Sub\\Deeper", "Hidden", "System", "System\\Inner"}) MakeDirectory(f + folder);
    for (const char* file : {"top.job", "Sub\\sub.job", "Sub\\Deeper\\deep.vmk", "Hidden\\hidden.job",
                             "System\\system.job", "System\\Inner\\inner.job"})
        WriteTextFile(f + file, "job");
    SetAttributes(f + "Hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    SetAttributes(f + "System", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);

    generator.Hold(true);
    TrayForm->ProcessSubFolders = false;
    TrayForm->ProcessFolder(f, "Stakeout", false, false);
    generator.Hold(false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), (std::vector<std::pair<std::string, std::string>>{{f + "top(Stakeout).htm", f + "top.job"}}));

    // The report must go or top.job would count as done, and the record of launches must go or the
    // second comparison would still include the first pass.
    DeleteFileA((f + "top(Stakeout).htm").c_str());
    DeleteFileA((generator.Folder() + "launches.txt").c_str());
    TrayForm->ProcessSubFolders = true;
    std::string withoutSeparator = f;
    // Path() ends with the separator, so dropping one character leaves the bare folder name.
    withoutSeparator.pop_back();
    TrayForm->ProcessFolder(withoutSeparator, "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    // Nothing below System is expected, not even System\Inner, which has no system attribute of
    // its own: leaving out a folder leaves out all that lies under it.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {f + "Hidden\\hidden(Stakeout).htm", f + "Hidden\\hidden.job"},
        {f + "Sub\\Deeper\\deep(Stakeout).htm", f + "Sub\\Deeper\\deep.vmk"},
        {f + "Sub\\sub(Stakeout).htm", f + "Sub\\sub.job"},
        {f + "top(Stakeout).htm", f + "top.job"}};
    EXPECT_EQ(LaunchedReports(), expected);
}

TEST_F(FolderProcessingTest, AStyleSheetExtensionThatCouldBreakTheCommandLineOrLeaveTheFolderFallsBackToXml) {
    TempDir base;
    // The jobs lie two levels below the base so that a report path climbing upwards would still
    // end inside the temporary folder. From base\One\Jobs\a(Evil).htm\..\..\escaped the first step
    // back leads to Jobs and the second to One, where the searches below would find it.
    MakeDirectory(base / "One");
    MakeDirectory(base / "One\\Jobs");
    const std::string f = base / "One\\Jobs\\";
    WriteTextFile(f + "a.job", "job");
    // A quote would end the quoted parameter and start another, slashes would change the folder,
    // Windows strips trailing dots from a file name, and a colon names a stream of the file. Each
    // of these must lead to the extension xml instead.
    const char* attacks[] = {"htm\" \"C:\\smuggled", "htm\\..\\..\\escaped", "htm/../../escaped", "htm..", "x:stream"};
    for (const char* attack : attacks) {
        styleSheets.Add("Evil.xsl", attack);
        // Every turn uses the same report name, so the previous report and the launch record are
        // deleted first; a report left in place would suppress the launch that the next turn
        // counts.
        DeleteFileA((generator.Folder() + "launches.txt").c_str());
        DeleteFileA((f + "a(Evil).xml").c_str());
        TrayForm->ProcessFolder(f, "Evil", false, false);
        ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle()) << attack;
        const auto launches = generator.Launches();
        ASSERT_EQ(launches.size(), 1u) << attack;
        EXPECT_EQ(launches[0].ArgumentCount, 4) << attack;
        EXPECT_EQ(ParametersOf(launches[0].CommandLine),
                  QuotedParameters(f + "a.job", styleSheets.Path() + "Evil.xsl", f + "a(Evil).xml"))
            << attack;
        EXPECT_TRUE(FileExists(f + "a(Evil).xml")) << attack;
        EXPECT_TRUE(FindFiles(base / "*escaped*", faAnyFile).empty()) << attack;
        EXPECT_TRUE(FindFiles(base / "One\\*escaped*", faAnyFile).empty()) << attack;
    }
}

TEST_F(FolderProcessingTest, WithoutAnInstallFolderNoReportIsLaunchedAndThePassGoesOn) {
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "job");
    WriteTextFile(jobs / "b.vmk", "export");
    generator.Register("");
    TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    // Removes the registration altogether, so the second pass meets the missing install folder in
    // another form, and still must not show a second message.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
    TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    EXPECT_FALSE(TrayForm->Busy);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
    EXPECT_FALSE(FileExists(jobs / "a(Stakeout).htm"));
    // Said once, in the standard error box, not at every launch of every pass.
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find("install folder of the Tabulon report generator"), std::string::npos)
        << messages->Shown[0].Text;
    // The mask keeps only the icon bits, so the buttons of the box do not matter to the
    // comparison.
    EXPECT_EQ(messages->Shown[0].Type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    // Installed, it works; gone again, it is said again, once.
    generator.Register();
    TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), 2u);
    EXPECT_EQ(messages->Shown.size(), 1u);
    // The reports are deleted so that the next passes have something to launch; with both present
    // no generator would be needed and its absence would not be noticed.
    DeleteFileA((generator.Folder() + "launches.txt").c_str());
    DeleteFileA((jobs / "a(Stakeout).htm").c_str());
    DeleteFileA((jobs / "b(Stakeout).htm").c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
    // Two passes add one message, taking the count from 1 to 2: the working launch in between made
    // the error worth showing again, and the second pass stays quiet.
    for (int pass = 0; pass < 2; ++pass) TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    EXPECT_TRUE(generator.Launches().empty());
    EXPECT_EQ(messages->Shown.size(), 2u);
}

TEST_F(FolderProcessingTest, AReportGeneratorRegisteredOnlyInTheOtherRegistryViewIsStarted) {
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "job");
    // Clears the program's own registry view first, so that the path found below can only come
    // from the other view.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
    generator.RegisterInOtherView(generator.Folder());
    std::string program;
    ASSERT_TRUE(TrayForm->GetReportGeneratorPath(program));
    EXPECT_EQ(program, generator.Folder() + "Tabulon.exe");
    TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Reports(),
              (std::vector<std::pair<std::string, std::string>>{{jobs / "a(Stakeout).htm", jobs / "a.job"}}));
    EXPECT_TRUE(messages->Shown.empty());

    // The program's own view comes first; an empty folder there does not hide
    // the other view's.
    TempDir own;
    generator.Register(own.Path());
    ASSERT_TRUE(TrayForm->GetReportGeneratorPath(program));
    // Nothing here puts a Tabulon.exe into this folder, yet the path is returned: it is built from
    // the registered folder without requiring the program to exist.
    EXPECT_EQ(program, own / "Tabulon.exe");
    generator.Register("");
    ASSERT_TRUE(TrayForm->GetReportGeneratorPath(program));
    EXPECT_EQ(program, generator.Folder() + "Tabulon.exe");
}

TEST_F(FolderProcessingTest, AVelmarkExportGoneBeforeItsReportIsLaunchedIsSkipped) {
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "job");
    WriteTextFile(jobs / "z.vmk", "export");
    // Runs at the message handled after the first launch, the one of a.job.
    PostedActions actions;
    // Empties the queue before the action is posted. Done afterwards, it would run the action
    // before the pass starts, and Busy would be read as false.
    Application().ProcessMessages();
    bool busyDuringPass = false;
    actions.Post([&] {
        busyDuringPass = TrayForm->Busy;
        DeleteFileA((jobs / "z.vmk").c_str());
    });
    TrayForm->ProcessFolder(jobs.Path(), "Stakeout", false, false);
    EXPECT_TRUE(busyDuringPass);
    EXPECT_FALSE(TrayForm->Busy);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(),
              (std::vector<std::pair<std::string, std::string>>{{jobs / "a(Stakeout).htm", jobs / "a.job"}}));
}

TEST_F(FolderProcessingTest, FilesStillBeingWrittenAreLeftForALaterPass) {
    TempDir jobs;
    const std::string f = jobs.Path();
    // Only ready.job can be reported on in the first pass. The file exported.job is complete, but
    // its export is still being written, and the export is the input its report must come from, so
    // the pair waits as a whole.
    WriteTextFile(f + "copying.job", "half a job");
    WriteTextFile(f + "exported.job", "job");
    WriteTextFile(f + "exported.vmk", "half an export");
    WriteTextFile(f + "alone.vmk", "half an export");
    WriteTextFile(f + "ready.job", "job");
    {
        // The three handles stay open until the end of this block, which is what makes the files
        // count as being written; the later pass runs after they are closed.
        OpenForWriting copying(f + "copying.job"), exported(f + "exported.vmk"), alone(f + "alone.vmk");
        ASSERT_TRUE(copying.IsOpen() && exported.IsOpen() && alone.IsOpen());
        TrayForm->ProcessFolder(f, "Stakeout", true, true);
        ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
        EXPECT_EQ(LaunchedReports(),
                  (std::vector<std::pair<std::string, std::string>>{{f + "ready(Stakeout).htm", f + "ready.job"}}));
    }
    DeleteFileA((generator.Folder() + "launches.txt").c_str());
    // The report of ready.job already exists, so this pass launches just the three that were left.
    TrayForm->ProcessFolder(f, "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {f + "alone(Stakeout).htm", f + "alone.vmk"},
        {f + "copying(Stakeout).htm", f + "copying.job"},
        {f + "exported(Stakeout).htm", f + "exported.vmk"}};
    EXPECT_EQ(LaunchedReports(), expected);
}

TEST_F(FolderProcessingTest, AStyleSheetThatCannotBeReadIsShownAndTheFolderGetsNoReports) {
    TempDir jobs;
    MakeDirectory(jobs / "Empty");
    // A folder without job files or exports never reads the style sheet.
    EXPECT_NO_THROW(TrayForm->ProcessFolder(jobs / "Empty", "Missing", false, false));
    EXPECT_TRUE(messages->Shown.empty());
    WriteTextFile(jobs / "a.job", "job");
    EXPECT_NO_THROW(TrayForm->ProcessFolder(jobs.Path(), "Missing", false, false));
    ASSERT_EQ(messages->Shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message open. The sheet was given as Missing, and the message names
    // it with the extension .xslt.
    EXPECT_EQ(messages->Shown[0].Text.rfind("Cannot open file \"" + styleSheets.Path() + "Missing.xslt\".", 0), 0u)
        << messages->Shown[0].Text;
    EXPECT_FALSE(TrayForm->Busy);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
}

TEST_F(FolderProcessingTest, AMissingFolderIsPassedOverSilently) {
    TempDir jobs;
    TrayForm->ProcessSubFolders = true;
    // Reports, both conversions and sub-folders are all asked for, so each kind of work meets the
    // missing folder, and the style sheet is missing as well.
    EXPECT_NO_THROW(TrayForm->ProcessFolder(jobs / "missing", "Missing", true, true));
    EXPECT_FALSE(TrayForm->Busy);
}

}  // namespace

namespace {

TEST_F(FolderProcessingTest, TwoEntriesNamingOneFolderLaunchEachReportOncePerPass) {
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "job");
    const std::string settings = "Software\\Orvane\\Halvorn";
    SetRegDword(HKEY_CURRENT_USER, settings, "FolderCheckIntervalInSeconds", 1);
    // Both entries have the same path and style sheet, with conversions off, so they ask for
    // exactly the same report.
    for (const char* entry : {"Folder1", "Folder2"}) {
        const std::string key = settings + "\\" + entry;
        SetRegString(HKEY_CURRENT_USER, key, "Path", jobs.Path());
        SetRegString(HKEY_CURRENT_USER, key, "StyleSheet", "Stakeout");
        SetRegDword(HKEY_CURRENT_USER, key, "ConvertToKappel", 0);
        SetRegDword(HKEY_CURRENT_USER, key, "ConvertToVelmark", 0);
    }
    // The first generator has not written the report when the second entry looks.
    generator.Hold(true);
    // The pause is lifted only around the direct call, so that a real timer tick, due every
    // second, does not add a pass of its own while the test waits and compares.
    TrayForm->Pause1->SetChecked(false);
    TrayForm->CheckTimerTimer();
    TrayForm->Pause1->SetChecked(true);
    generator.Hold(false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(),
              (std::vector<std::pair<std::string, std::string>>{{jobs / "a(Stakeout).htm", jobs / "a.job"}}));
    // The next pass is a pass of its own.
    DeleteFileA((jobs / "a(Stakeout).htm").c_str());
    TrayForm->Pause1->SetChecked(false);
    TrayForm->CheckTimerTimer();
    TrayForm->Pause1->SetChecked(true);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    // The record was not cleared, so 2 is one launch for each pass. A memory of launched reports
    // that outlived its pass would leave the count at 1.
    EXPECT_EQ(generator.Launches().size(), 2u);
}

// Wakes the test's thread whenever a pass has launched nothing new for a
// while, and counts how often it had to: a pass that waits for a message
// would otherwise wait for the timer's next tick.
class StallWatch {
public:
    // The thread id is taken in the capture, which runs on the constructing thread, so the object
    // must be created on the thread that will run the pass. The generator is held by reference and
    // must outlive the watch.
    explicit StallWatch(const InstalledReportGenerator& generator)
        : thread_([this, &generator, passThread = GetCurrentThreadId()] {
              size_t seen = 0;
              ULONGLONG progressed = GetTickCount64();
              while (!ended_) {
                  Sleep(50);
                  // Progress is a change in the number of recorded launches, looked at about every
                  // 50 milliseconds. Each change restarts the stall period, so only the time since
                  // the last launch counts, not the length of the whole pass.
                  const size_t launched = generator.Launches().size();
                  if (launched != seen) {
                      seen = launched;
                      progressed = GetTickCount64();
                  } else if (GetTickCount64() - progressed >= WaitBound(5000)) {
                      ++wakings_;
                      // WM_NULL asks for nothing; its arrival alone ends a wait for a message. The
                      // clock restarts afterwards, so a lasting stall is counted once per period,
                      // not once per look.
                      PostThreadMessageA(passThread, WM_NULL, 0, 0);
                      progressed = GetTickCount64();
                  }
              }
          }) {}
    // Destroying a std::thread that is still joinable ends the program, so the thread is also
    // stopped when a test leaves without calling End.
    ~StallWatch() { End(); }
    // May be called more than once: the join happens only the first time. The count is read after
    // the join, so it can no longer change.
    int End() {
        ended_ = true;
        if (thread_.joinable()) thread_.join();
        return wakings_;
    }

private:
    std::atomic<bool> ended_{false};
    std::atomic<int> wakings_{0};
    // Declared last because members are initialized in this order: the thread starts at once and
    // uses the flag and the counter, which must exist by then.
    std::thread thread_;
};

TEST_F(FolderProcessingTest, APassLaunchesEveryReportAtOnceNotOneATick) {
    // A user's interval, far longer than the launches take.
    constexpr int kJobs = 6;
    TempDir jobs;
    for (int i = 0; i < kJobs; ++i) WriteTextFile(jobs / ("Survey " + std::to_string(i) + ".job"), "job");
    StoreEntry("Folder1", jobs.Path(), "Stakeout", false, false);
    SetRegDword(HKEY_CURRENT_USER, "Software\\Orvane\\Halvorn", "FolderCheckIntervalInSeconds", 60);
    SetRegDword(HKEY_CURRENT_USER, "Software\\Orvane\\Halvorn", "ProcessSubFolderFiles", 0);
    // Started after the files and settings are ready and just before the pass, so the preparation
    // does not count as time without progress.
    StallWatch watch(generator);
    Pass();
    // Ended directly after the pass, since the quiet time that follows would otherwise be counted
    // as a stall too.
    EXPECT_EQ(watch.End(), 0) << "the pass waited for a message after a launch";
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), static_cast<size_t>(kJobs));
    // The setting is in seconds and the timer's interval in milliseconds: 60 becomes 60000. This
    // confirms that the launches did not come from a shortened interval.
    EXPECT_EQ(TrayForm->CheckTimer.Interval(), 60000u);
}

}  // namespace
