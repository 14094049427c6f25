// Conversions and reports together: folder processing with the fixture
// converter libraries, and the real Halvorn.exe doing the whole job.
#include <windows.h>
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include "../JobTestSupport.h"
#include "../RunningProgram.h"
#include "app/tray/ConvertControl.h"
#include "convert/ConverterFixtures.h"
#include "convert/ConverterLocation.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

class WholeJobTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
    }
    void InstallConverters() { InstallFixtureConverters(libraries); }
    std::vector<std::string> ReportInputs(const std::string& report) const {
        std::vector<std::string> inputs;
        for (const auto& launch : generator.Launches()) {
            const std::vector<std::string> parts = QuotedParts(ParametersOf(launch.CommandLine));
            if (parts.size() == 3 && parts[2] == report) inputs.push_back(parts[0]);
        }
        return inputs;
    }
    TempDir libraries;
};

TEST_F(WholeJobTest, EachJobFileGetsItsKappelFileThenItsVelmarkFileThenItsReportFromTheNewVelmarkFile) {
    InstallConverters();
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    // Every conversion reports an error naming its output while it runs: the
    // box shows which outputs exist at that moment.
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\ntranslate=erroroutput\n");
    WriteTextFile(f + "unknown.job", "nothing recognises this\n");
    std::vector<std::pair<bool, bool>> seen;
    messages->OnShow = [&](const ShownMessage&) {
        seen.emplace_back(FileExists(f + "a.kpl"), FileExists(f + "a.vmk"));
    };
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    EXPECT_FALSE(TrayForm->Busy);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));
    EXPECT_TRUE(FileExists(f + "a.kpl"));
    EXPECT_TRUE(FileExists(f + "a.vmk"));
    EXPECT_FALSE(FileExists(f + "unknown.kpl"));
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    // The Velmark file made in this pass is not in its folder's list yet, and
    // its report is the job file's: one launch from the new Velmark file.
    EXPECT_EQ(ReportInputs(f + "a(Stakeout).htm"), std::vector<std::string>{f + "a.vmk"});
    EXPECT_EQ(ReportInputs(f + "unknown(Stakeout).htm"), std::vector<std::string>{f + "unknown.job"});
    EXPECT_TRUE(FileExists(f + "a(Stakeout).htm"));
}

TEST_F(WholeJobTest, AJobFileWithNoOutputsCostsOneProbeOfEachInputAndOneLookUpOfTheNewVelmarkFileAndOfTheReport) {
    InstallConverters();
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\n");
    TrayForm->FileCalls = {};
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    EXPECT_EQ(TrayForm->FileCalls.Listings, 1u);
    // The report is looked up once more right before its launch.
    EXPECT_EQ(TrayForm->FileCalls.Lookups, 2u);
    EXPECT_EQ(TrayForm->FileCalls.Opens, 2u);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(ReportInputs(f + "a(Stakeout).htm"), std::vector<std::string>{f + "a.vmk"});
}

TEST_F(WholeJobTest, AJobFileStillBeingCopiedInIsConvertedOnlyOnceItIsComplete) {
    InstallConverters();
    CreateForms();
    TempDir jobs;
    const std::string job = jobs / "copying.job";
    WriteTextFile(job, "inspect.darvix=1,500\n");
    {
        OpenForWriting copying(job);
        ASSERT_TRUE(copying.IsOpen());
        TrayForm->ProcessFolder(jobs.Path(), "<None>", true, true);
        EXPECT_FALSE(FileExists(jobs / "copying.kpl"));
        EXPECT_FALSE(FileExists(jobs / "copying.vmk"));
    }
    TrayForm->ProcessFolder(jobs.Path(), "<None>", true, true);
    EXPECT_TRUE(FileExists(jobs / "copying.kpl"));
    EXPECT_TRUE(FileExists(jobs / "copying.vmk"));
}

TEST_F(WholeJobTest, TheProgramMakesEveryMissingOutputInTheWatchedTree) {
    InstallConverters();
    TempDir root;
    const std::string f = root.Path();
    for (const char* folder : {"Sub", "Hidden", "System"}) MakeDirectory(f + folder);
    WriteTextFile(f + "valdric.job", "inspect.pelqor=1,1200\n");
    WriteTextFile(f + "Sub\\morvale.job", "inspect.darvix=1,500\n");
    WriteTextFile(f + "Hidden\\scribona.job", "inspect.munto=1,300\n");
    WriteTextFile(f + "System\\skipped.job", "inspect.pelqor=1,1200\n");
    // Version 13.00 has no library: a log line, no outputs, a report from the job.
    WriteTextFile(f + "Sub\\newer.job", "inspect.pelqor=1,1300\n");
    WriteTextFile(f + "export.vmk", "export");
    SetFileAttributesA((f + "Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributesA((f + "System").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);

    const std::string settings = "Software\\Orvane\\Halvorn";
    SetRegDword(HKEY_CURRENT_USER, settings, "FolderCheckIntervalInSeconds", 1);
    SetRegDword(HKEY_CURRENT_USER, settings, "ProcessSubFolderFiles", 1);
    SetRegString(HKEY_CURRENT_USER, settings + "\\Folder1", "Path", root.Path().substr(0, root.Path().size() - 1));
    SetRegString(HKEY_CURRENT_USER, settings + "\\Folder1", "StyleSheet", "Stakeout");
    SetRegDword(HKEY_CURRENT_USER, settings + "\\Folder1", "ConvertToKappel", 1);
    SetRegDword(HKEY_CURRENT_USER, settings + "\\Folder1", "ConvertToVelmark", 1);

    const std::vector<std::string> outputs = {
        "valdric.kpl", "valdric.vmk", "valdric(Stakeout).htm",
        "Sub\\morvale.kpl", "Sub\\morvale.vmk", "Sub\\morvale(Stakeout).htm",
        "Hidden\\scribona.kpl", "Hidden\\scribona.vmk", "Hidden\\scribona(Stakeout).htm",
        "Sub\\newer(Stakeout).htm", "export(Stakeout).htm"};
    {
        RunningProgram program;
        ASSERT_TRUE(program.Started());
        EXPECT_TRUE(WaitUntil(
            [&] { return std::all_of(outputs.begin(), outputs.end(), [&](const std::string& o) { return FileExists(f + o); }); },
            60000));
        EXPECT_TRUE(program.End());
    }
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    for (const auto& output : outputs) EXPECT_TRUE(FileExists(f + output)) << output;
    for (const char* absent : {"Sub\\newer.kpl", "Sub\\newer.vmk", "System\\skipped.kpl", "System\\skipped(Stakeout).htm"})
        EXPECT_FALSE(FileExists(f + absent)) << absent;
    EXPECT_NE(ReadTextFile(f + "Sub\\Halvorn.log").find("Cannot locate the required file converter"), std::string::npos);
    EXPECT_FALSE(FileExists(f + "Halvorn.log"));

    EXPECT_EQ(ReportInputs(f + "valdric(Stakeout).htm").at(0), f + "valdric.vmk");
    EXPECT_EQ(ReportInputs(f + "Sub\\newer(Stakeout).htm").at(0), f + "Sub\\newer.job");
    EXPECT_EQ(ReportInputs(f + "export(Stakeout).htm").at(0), f + "export.vmk");
    for (const auto& launch : generator.Launches()) {
        EXPECT_EQ(launch.ArgumentCount, 4) << launch.CommandLine;
        const std::vector<std::string> parts = QuotedParts(ParametersOf(launch.CommandLine));
        ASSERT_EQ(parts.size(), 3u) << launch.CommandLine;
        EXPECT_EQ(parts[1], styleSheets.Path() + "Stakeout.xsl");
    }
}

// Windows itself shows "There is no disk in the drive" (Cancel, Try Again,
// Continue) when a pass or a converter touches a card reader or a stick that
// is gone, and the pass waits on the box; Wine shows no such box. The error
// mode that keeps the system from it is what the program and the libraries it
// calls run with: the stand-in converter reports it.
TEST_F(WholeJobTest, TheProgramAndTheConvertersItCallsRunWithoutTheSystemsErrorBoxes) {
    InstallConverters();
    TempDir root;
    const std::string f = root.Path();
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\ntranslate=errormode\n");
    const std::string settings = "Software\\Orvane\\Halvorn";
    SetRegDword(HKEY_CURRENT_USER, settings, "FolderCheckIntervalInSeconds", 1);
    StoreEntry("Folder1", f, "<None>", true, false);
    {
        RunningProgram program;
        ASSERT_TRUE(program.Started());
        EXPECT_TRUE(WaitUntil([&] { return FileExists(f + "a.kpl"); }, 60000));
        EXPECT_TRUE(program.End());
    }
    const std::string output = ReadTextFile(f + "a.kpl");
    const size_t line = output.find("errorMode=");
    ASSERT_NE(line, std::string::npos) << output;
    const UINT mode = static_cast<UINT>(std::stoul(output.substr(line + 10)));
    EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)
        << mode;
}

// The program's own message boxes that are shown.
std::vector<HWND> ProgramBoxes(const RunningProgram& program) {
    std::vector<HWND> boxes;
    for (HWND window : program.Windows("Halvorn")) {
        char kind[16] = {};
        GetClassNameA(window, kind, sizeof(kind));
        if (std::string(kind) == "#32770" && IsWindowVisible(window)) boxes.push_back(window);
    }
    return boxes;
}

HWND ProgramBox(const RunningProgram& program) {
    const std::vector<HWND> boxes = ProgramBoxes(program);
    return boxes.empty() ? nullptr : boxes.front();
}

// As a user tried it, with passes every second: the interval stored as text
// for a while (one box), then stored right again and the box answered; a job
// file dropped then is converted at the stored pace, not a default one later.
TEST_F(WholeJobTest, AnIntervalStoredWronglyForAWhileKeepsThePaceAndTheWatchingGoesOnOnceItIsRightAgain) {
    InstallConverters();
    TempDir root;
    const std::string f = root.Path();
    const std::string settings = "Software\\Orvane\\Halvorn";
    SetRegDword(HKEY_CURRENT_USER, settings, "FolderCheckIntervalInSeconds", 1);
    StoreEntry("Folder1", f, "<None>", true, false);
    RunningProgram program;
    ASSERT_TRUE(program.Started());
    HWND tray = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tray = program.TrayWindow()) != nullptr; }, 30000));
    program.WaitForMessageLoop(tray);
    // The watching runs: a first job file is converted.
    WriteTextFile(f + "first.job", "inspect.pelqor=1,1200\n");
    ASSERT_TRUE(WaitUntil([&] { return FileExists(f + "first.kpl"); }, 30000));

    SetRegString(HKEY_CURRENT_USER, settings, "FolderCheckIntervalInSeconds", "1");
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(program)) != nullptr; }, 30000));
    std::string said;
    HWND text = nullptr;
    while ((text = FindWindowExA(box, text, "Static", nullptr)) != nullptr) said += TextOf(text);
    EXPECT_NE(said.find("FolderCheckIntervalInSeconds"), std::string::npos) << said;
    // Ticks go on while the box waits; none shows a second one.
    const ULONGLONG wrongSince = GetTickCount64();
    WaitUntil([&] { return GetTickCount64() - wrongSince >= 5000; }, 10000);
    EXPECT_EQ(ProgramBoxes(program).size(), 1u);
    SetRegDword(HKEY_CURRENT_USER, settings, "FolderCheckIntervalInSeconds", 1);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return ProgramBox(program) == nullptr; }));

    // The pass that showed the box goes on once it is answered, and may
    // still find a file dropped at once; the next one shows the pace.
    for (const char* job : {"second", "third"}) {
        const ULONGLONG dropped = GetTickCount64();
        WriteTextFile(f + job + ".job", "inspect.pelqor=1,1200\n");
        const bool converted = WaitUntil([&] { return FileExists(f + job + ".kpl"); }, 40000);
        const ULONGLONG took = GetTickCount64() - dropped;
        EXPECT_TRUE(converted) << job;
        EXPECT_LE(took, WaitBound(10000)) << job;
        std::printf("%s.job converted after %u ms\n", job, static_cast<unsigned>(took));
    }
    EXPECT_TRUE(program.End());
}

}  // namespace
