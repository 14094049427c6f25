// What a pass meets on disk by the time a job file's turn comes: files made
// since its folder was listed, unfinished outputs of failed conversions, and
// a conversion log that cannot be written.
#include <windows.h>
#include <algorithm>
#include <thread>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Handles.h"

namespace {

using Reports = std::vector<std::pair<std::string, std::string>>;

class PassFilesTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
        SetRegDword(HKEY_CURRENT_USER, "Software\\Orvane\\Halvorn", "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, "Software\\Orvane\\Halvorn", "ProcessSubFolderFiles", 0);
        InstallFixtureConverters(libraries);
        CreateForms();
    }
    // The launches of the passes so far, and none after.
    Reports TakeReports() const {
        EXPECT_TRUE(InstalledReportGenerator::WaitUntilIdle());
        Reports reports = generator.Reports();
        DeleteFileA((generator.Folder() + "launches.txt").c_str());
        return reports;
    }
    TempDir libraries;
};

TEST_F(PassFilesTest, AFileMadeSinceTheListingIsNeitherWrittenOverNorMadeAgain) {
    TempDir root;
    const std::string f = root.Path();
    MakeDirectory(f + "Sub");
    WriteTextFile(f + "first.job", "job");
    WriteTextFile(f + "Sub\\b.job", "inspect.pelqor=1,1200\n");
    TrayForm->ProcessSubFolders = true;
    // While the pass handles a message after its first launch, a user copies
    // an export of b in, and a report generator started earlier writes b's
    // report: the whole tree was listed before.
    PostedActions actions;
    Application().ProcessMessages();
    actions.Post([&] {
        WriteTextFile(f + "Sub\\b.vmk", "the user's own export");
        WriteTextFile(f + "Sub\\b(Stakeout).htm", "the report");
    });
    TrayForm->ProcessFolder(f, "Stakeout", false, true);
    EXPECT_EQ(TakeReports(), (Reports{{f + "first(Stakeout).htm", f + "first.job"}}));
    EXPECT_EQ(ReadTextFile(f + "Sub\\b.vmk"), "the user's own export");
    EXPECT_EQ(ReadTextFile(f + "Sub\\b(Stakeout).htm"), "the report");
}

TEST_F(PassFilesTest, AReportWhoseGeneratorEndsWhileItsJobIsConvertedIsNotLaunchedAgain) {
    TempDir jobs;
    const std::string f = jobs.Path();
    const std::string gateName =
        "HalvornTestGate" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount64());
    // The first pass goes through the gate at once.
    const UniqueKernelHandle gate(CreateSemaphoreA(nullptr, 1, 10, gateName.c_str()));
    ASSERT_TRUE(gate);
    // The conversion fails every time, so every pass converts the job again.
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\ntranslate=gate:" + gateName + ",nooutput\n");
    generator.Hold(true);
    TrayForm->ProcessFolder(f, "Stakeout", true, false);
    // The next pass finds the generator still at work; while the conversion
    // runs, the generator writes the report and ends.
    std::thread ending([&] {
        const auto gated = [&] {
            const std::string lines = ReadTextFile(f + "a.job.gated");
            return std::count(lines.begin(), lines.end(), '\n');
        };
        EXPECT_TRUE(WaitUntil([&] { return gated() >= 2; }, 60000));
        generator.Hold(false);
        EXPECT_TRUE(InstalledReportGenerator::WaitUntilIdle());
        ReleaseSemaphore(gate.get(), 1, nullptr);
    });
    TrayForm->ProcessFolder(f, "Stakeout", true, false);
    ending.join();
    EXPECT_TRUE(FileExists(f + "a(Stakeout).htm"));
    EXPECT_EQ(TakeReports(), (Reports{{f + "a(Stakeout).htm", f + "a.job"}}));
}

TEST_F(PassFilesTest, WhatAFailedConversionLeftIsRemovedAndNoReportIsMadeFromIt) {
    TempDir jobs;
    const std::string f = jobs.Path();
    // The converter fails half-way, as on a full disk, or faults after it
    // began its output.
    for (const char* failure : {"partial,zero", "partial,fault", "partial,readonly,zero"}) {
        WriteTextFile(f + "a.job", std::string("inspect.pelqor=1,1200\ntranslate=") + failure + "\n");
        TrayForm->ProcessFolder(f, "Stakeout", false, true);
        EXPECT_FALSE(FileExists(f + "a.vmk")) << failure;
        EXPECT_TRUE(ClaimWorkFiles(f, "a.vmk").empty()) << failure;
        EXPECT_EQ(TakeReports(), (Reports{{f + "a(Stakeout).htm", f + "a.job"}})) << failure;
        DeleteFileA((f + "a(Stakeout).htm").c_str());
    }
    // With the converter working again, the next pass makes the file.
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\n");
    TrayForm->ProcessFolder(f, "<None>", false, true);
    // The converter was handed the output's own file name, in a claim's
    // folder of the work folder.
    const std::string made = ReadTextFile(f + "a.vmk");
    EXPECT_NE(made.find("library=pelqor\n"), std::string::npos);
    const size_t at = made.find("output=" + f + ".halvorn\\");
    ASSERT_NE(at, std::string::npos) << made;
    const size_t end = made.find('\n', at);
    const std::string handed = made.substr(at + 7, end - at - 7);
    EXPECT_EQ(ExtractFileName(handed), "a.vmk") << handed;
    EXPECT_EQ(handed.size(), (f + ".halvorn\\12345678\\a.vmk").size()) << handed;
}

TEST_F(PassFilesTest, AWorkFileThatCannotBeRemovedNeverReachesTheOutputsName) {
    TempDir jobs;
    const std::string f = jobs.Path();
    // What an abrupt end left half-made, still held open (by a library that
    // faulted while it wrote, say).
    MakeDirectory(f + ".halvorn");
    WriteTextFile(f + ".halvorn\\a.vmk", "unfinished");
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\n");
    {
        const UniqueKernelHandle held(CreateFileA((f + ".halvorn\\a.vmk").c_str(), GENERIC_READ, 0, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        // The conversion works under a name of its own: the output is made
        // whole, never from the unfinished file, which stays where it is.
        for (int pass = 0; pass < 2; ++pass) TrayForm->ProcessFolder(f, "Stakeout", false, true);
        EXPECT_NE(ReadTextFile(f + "a.vmk").find("library=pelqor\n"), std::string::npos);
        EXPECT_EQ(TakeReports(), (Reports{{f + "a(Stakeout).htm", f + "a.vmk"}}));
        EXPECT_TRUE(messages->Shown.empty());
    }
    // Once it can be removed, it is, by the first pass after the report's
    // generator has given the job up (at the next tick).
    Application().Guard([] { TrayForm->CheckTimerTimer(); });
    TrayForm->ProcessFolder(f, "Stakeout", false, true);
    EXPECT_FALSE(FileExists(f + ".halvorn\\a.vmk"));
    EXPECT_FALSE(DirectoryExists(f + ".halvorn"));
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(PassFilesTest, AFolderThatCannotHoldTheWorkFolderIsToldOnceInItsLog) {
    TempDir jobs;
    const std::string f = jobs.Path();
    // A file of the user's where the work folder would be.
    WriteTextFile(f + ".halvorn", "the user's own");
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\n");
    for (int pass = 0; pass < 2; ++pass) TrayForm->ProcessFolder(f, "Stakeout", true, true);
    EXPECT_FALSE(FileExists(f + "a.kpl"));
    EXPECT_FALSE(FileExists(f + "a.job.asked"));
    EXPECT_EQ(ReadTextFile(f + ".halvorn"), "the user's own");
    EXPECT_TRUE(TakeReports().empty());
    const std::vector<std::string> lines = LoadLines(f + "Halvorn.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Cannot make the work folder " + f + ".halvorn: ", 0), 0u) << lines[0];
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(PassFilesTest, ALogThatCannotBeWrittenIsShownOnceAndEveryOtherJobAndEntryGoesOn) {
    TempDir one, two;
    // Refused for a Velmark file, which is logged.
    WriteTextFile(one / "old.job", "inspect.pelqor=1,1000\n");
    WriteTextFile(one / "good.job", "inspect.pelqor=1,1200\n");
    WriteTextFile(two / "later.job", "inspect.pelqor=1,1200\n");
    const std::string log = one / "Halvorn.log";
    WriteTextFile(log, "An old line\r\n");
    // The new log cannot be written beside the old one.
    MakeDirectory(log + ".new");
    StoreEntry("Folder1", one.Path(), "Stakeout", false, true);
    StoreEntry("Folder2", two.Path(), "<None>", false, true);

    for (int pass = 0; pass < 3; ++pass) Pass();
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find(log + ".new"), std::string::npos) << messages->Shown[0].Text;
    EXPECT_FALSE(TrayForm->Busy);
    EXPECT_TRUE(FileExists(one / "good.vmk"));
    EXPECT_TRUE(FileExists(two / "later.vmk"));
    EXPECT_EQ(TakeReports(), (Reports{{one / "good(Stakeout).htm", one / "good.vmk"},
                                      {one / "old(Stakeout).htm", one / "old.job"}}));
    EXPECT_EQ(ReadTextFile(log), "An old line\r\n");

    // Held open by another program: another message, shown once.
    RemoveDirectoryA((log + ".new").c_str());
    {
        const UniqueKernelHandle held(
            CreateFileA(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        Pass();
        Pass();
    }
    ASSERT_EQ(messages->Shown.size(), 2u);
    EXPECT_EQ(messages->Shown[1].Text.rfind("Cannot open file \"" + log + "\"", 0), 0u) << messages->Shown[1].Text;

    // Free again: the line is written, after the old one.
    Pass();
    EXPECT_EQ(messages->Shown.size(), 2u);
    const std::string written = ReadTextFile(log);
    EXPECT_EQ(written.rfind("An old line\r\nCannot convert this 10.00 version job file (" + one / "old.job", 0), 0u)
        << written;
}

}  // namespace
