// A folder that another copy of the program watches too: a job that copy
// holds is left alone until the copy has gone, and a report this copy started
// keeps its job claimed while the generator may still write it.
#include <windows.h>
#include "../JobTestSupport.h"
#include "../UnixSide.h"
#include "app/tray/ConvertControl.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "support/OtherCopy.h"

namespace {

class SharedFolderTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
        SetRegDword(HKEY_CURRENT_USER, "Software\\Orvane\\Halvorn", "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, "Software\\Orvane\\Halvorn", "ProcessSubFolderFiles", 0);
        InstallFixtureConverters(libraries);
        CreateForms();
    }
    TempDir libraries, jobs;
};

TEST_F(SharedFolderTest, AJobAnotherCopyHoldsIsLeftSilentlyUntilThatCopyHasGone) {
    const std::string f = jobs.Path();
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\n");
    WriteTextFile(f + "b.job", "inspect.pelqor=1,1200\n");
    StoreEntry("Folder1", f, "Stakeout", true, false);
    // The other copy is half-way through a's Kappel file.
    OtherCopy other(f, "a", "a.kpl");
    ASSERT_EQ(other.Answer(), "held");
    for (int pass = 0; pass < 2; ++pass) Pass();
    // Silent, but the recent activity tells why, once.
    int claimedElsewhere = 0;
    for (const ActivityEvent& event : TrayForm->Activity.Record.Events()) {
        if (event.Kind != ActivityKind::JobClaimedElsewhere) continue;
        ++claimedElsewhere;
        EXPECT_EQ(event.File + "|" + event.Folder, "a.job|" + f);
    }
    EXPECT_EQ(claimedElsewhere, 1);
    EXPECT_FALSE(FileExists(f + "a.kpl"));
    EXPECT_FALSE(FileExists(f + "a.job.asked"));
    EXPECT_TRUE(FileExists(f + "b.kpl"));
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Reports(), (std::vector<std::pair<std::string, std::string>>{{f + "b(Stakeout).htm", f + "b.job"}}));
    EXPECT_TRUE(messages->Shown.empty());

    // Ended at once, as a PC that lost its power: the job is taken over, and
    // what the other copy left half-made never counts as made.
    other.End();
    Pass();
    EXPECT_NE(ReadTextFile(f + "a.kpl").find("library=pelqor\n"), std::string::npos);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Reports().size(), 2u);
    // Its report written, the next tick gives the job up, and nothing of the
    // work is left in the folder.
    Application().Guard([] { TrayForm->CheckTimerTimer(); });
    EXPECT_FALSE(DirectoryExists(f + ".halvorn"));
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(SharedFolderTest, AReportKeepsItsJobClaimedWhileItsGeneratorRuns) {
    const std::string f = jobs.Path();
    WriteTextFile(f + "a.job", "job");
    StoreEntry("Folder1", f, "Stakeout", false, false);
    generator.Hold(true);
    Pass();
    ASSERT_TRUE(WaitUntil([&] { return generator.Launches().size() == 1; }));
    // Another copy finds the job taken while the generator may still write.
    EXPECT_EQ(OtherCopy(f, "a").Answer(), "elsewhere");
    Pass();
    generator.Hold(false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    // Once it has ended, the next tick gives the job up, and leaves nothing.
    Pass();
    EXPECT_FALSE(DirectoryExists(f + ".halvorn"));
    EXPECT_EQ(generator.Launches().size(), 1u);
    OtherCopy after(f, "a");
    EXPECT_EQ(after.Answer(), "held");
}

TEST_F(SharedFolderTest, ALinkInTheWorkFoldersPlaceIsNeverFollowedAndItsFolderSaysWhyOnce) {
    // A user of the share put a link where the work folder goes (a junction
    // on Windows; here a symbolic link, which Wine follows as Windows follows
    // a junction when nothing checks), leading to a folder of their files.
    const std::string f = jobs.Path();
    TempDir other, behind;
    const char* const files[] = {"thesis.docx", "thesis.pdf", "budget.xlsx", "notes.txt", "cut.kpl", "cut.claim"};
    for (const char* name : files) WriteTextFile(behind / name, name);
    std::string target = UnixPathOf(behind.Path());
    if (!target.empty() && target.back() == '/') target.pop_back();
    ASSERT_TRUE(MakeUnixSymlink(target, f + ".halvorn"));
    WriteTextFile(f + "a.job", "inspect.pelqor=1,1200\n");
    WriteTextFile(other / "b.job", "inspect.pelqor=1,1200\n");
    StoreEntry("Folder1", f, "", true, false);
    StoreEntry("Folder2", other.Path(), "", true, false);
    for (int pass = 0; pass < 3; ++pass) Pass();
    for (const char* name : files) EXPECT_EQ(ReadTextFile(behind / name), name);
    EXPECT_FALSE(FileExists(f + "a.kpl"));
    EXPECT_TRUE(FileExists(other / "b.kpl"));
    // Said once, in the folder's log and in the recent activity.
    const std::string log = ReadTextFile(f + "Halvorn.log");
    const std::string said = "Cannot use the work folder " + f + ".halvorn";
    const size_t first = log.find(said);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(said, first + 1), std::string::npos) << log;
    int told = 0;
    for (const ActivityEvent& event : TrayForm->Activity.Record.Events())
        if (event.Message.find(said) != std::string::npos) ++told;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(messages->Shown.empty());
    RemoveDirectoryA((f + ".halvorn").c_str());
    DeleteFileA((f + ".halvorn").c_str());
}

TEST_F(SharedFolderTest, WithoutAReportGeneratorNoJobIsClaimedForItsReport) {
    const std::string f = jobs.Path();
    WriteTextFile(f + "a.job", "job");
    WriteTextFile(f + "b.vmk", "export");
    StoreEntry("Folder1", f, "Stakeout", false, false);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
    // Copies on PCs that have the generator work on both reports.
    OtherCopy onA(f, "a"), onB(f, "b");
    ASSERT_EQ(onA.Answer(), "held");
    ASSERT_EQ(onB.Answer(), "held");
    for (int pass = 0; pass < 2; ++pass) Pass();
    // This copy did not even try to claim them: it could start nothing.
    for (const ActivityEvent& event : TrayForm->Activity.Record.Events())
        EXPECT_NE(event.Kind, ActivityKind::JobClaimedElsewhere) << event.File;
    // The user hears once that reports cannot be made.
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find("install folder of the Tabulon report generator"), std::string::npos)
        << messages->Shown[0].Text;
}

}  // namespace
