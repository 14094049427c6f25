// Trees and names that a user's file server or a Unix share can hold: linked
// folders that lead back up the tree, file names no Windows name may hold or
// outside the user's code page, and style sheet names that point elsewhere.
#include <windows.h>
#include <algorithm>
#include "JobTestSupport.h"
#include "UnixSide.h"
#include "app/ConvertControl.h"
#include "app/FoundNames.h"
#include "config/Settings.h"
#include "platform/Files.h"

namespace {

class UnsafeInputsTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
    }
    // The inputs and reports of the recorded launches, each part checked.
    std::vector<std::pair<std::string, std::string>> LaunchedReports() const {
        std::vector<std::pair<std::string, std::string>> reports;
        for (const auto& launch : generator.Launches()) {
            EXPECT_EQ(launch.ArgumentCount, 4) << launch.CommandLine;
            const std::vector<std::string> parts = QuotedParts(ParametersOf(launch.CommandLine));
            EXPECT_EQ(parts.size(), 3u) << launch.CommandLine;
            if (parts.size() == 3) reports.emplace_back(parts[2], parts[0]);
        }
        std::sort(reports.begin(), reports.end());
        return reports;
    }
    TempDir libraries;
};

TEST_F(UnsafeInputsTest, LinkedFoldersAreNotWalkedIntoSoALoopEnds) {
    CreateForms();
    TempDir root;
    const std::string f = root.Path();
    MakeDirectory(f + "Sub");
    WriteTextFile(f + "top.job", "job");
    WriteTextFile(f + "Sub\\sub.job", "job");
    // Two links to the folder itself, one from below back up to it, and one
    // to a sibling: each would be walked again and again, or twice.
    ASSERT_TRUE(MakeUnixSymlink(".", f + "self1"));
    ASSERT_TRUE(MakeUnixSymlink(".", f + "self2"));
    ASSERT_TRUE(MakeUnixSymlink("..", f + "Sub\\back"));
    ASSERT_TRUE(MakeUnixSymlink("Sub", f + "Linked"));
    ASSERT_NE(GetFileAttributesA((f + "Linked").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    std::vector<std::string> list;
    TrayForm->CollectSubFolders(f, list);
    EXPECT_EQ(list, std::vector<std::string>{f + "Sub\\"});

    TrayForm->ProcessSubFolders = true;
    TrayForm->ProcessFolder(f, "Stakeout", false, false);
    EXPECT_FALSE(TrayForm->Busy);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), (std::vector<std::pair<std::string, std::string>>{
                                     {f + "Sub\\sub(Stakeout).htm", f + "Sub\\sub.job"},
                                     {f + "top(Stakeout).htm", f + "top.job"}}));

    // A watched folder that is itself a link is watched as any other.
    DeleteFileA((generator.Folder() + "launches.txt").c_str());
    DeleteFileA((f + "Sub\\sub(Stakeout).htm").c_str());
    TrayForm->ProcessFolder(f + "Linked", "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), (std::vector<std::pair<std::string, std::string>>{
                                     {f + "Linked\\sub(Stakeout).htm", f + "Linked\\sub.job"}}));
}

TEST_F(UnsafeInputsTest, NamesNoWindowsNameMayHoldAreTakenByTheirShortAliasAndDoneOnce) {
    InstallFixtureConverters(libraries);
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    const std::string job = "inspect.pelqor=1,1200\n";
    // Made on the Unix side: no Windows program can name a file so.
    for (const char* name : {"a?b.job", "pipe|x.job", "star*.vmk", "less<more>.job", "say \"hi\".job", "co:lon.job"})
        ASSERT_TRUE(MakeUnixFile(f, name, job)) << name;
    // A name outside the user's code page, which the ANSI search gives with
    // "?" for each such letter, is one of these to the program; the test bed's
    // Unix side cannot hold one, so the table below covers it.
    WriteTextFile(f + "plain.job", job);

    // Every entry of the folder by the name it is to be taken by.
    std::vector<std::string> expectedJobs;
    WIN32_FIND_DATAA data{};
    UniqueFind search(FindFirstFileA((f + "*").c_str(), &data));
    ASSERT_TRUE(search);
    int unusable = 0, skipped = 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name;
        if (!IsUsableFoundName(data.cFileName)) ++unusable;
        if (UsableFoundName(data, name))
            expectedJobs.push_back(name);
        else
            ++skipped;
    } while (FindNextFileA(search.get(), &data));
    EXPECT_EQ(expectedJobs.size() + skipped, 7u);
    EXPECT_EQ(unusable, 6);
    // Wine's alias for "co:lon.job" keeps the colon: that file is skipped.
    EXPECT_EQ(skipped, 1);
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    const auto reports = LaunchedReports();
    EXPECT_EQ(reports.size(), expectedJobs.size());
    for (const auto& [report, input] : reports) {
        for (const std::string& part : {report, input})
            EXPECT_EQ(part.find_first_of("\"*?<>|", 0), std::string::npos) << part;
        EXPECT_EQ(report.find(':', 2), std::string::npos) << report;
        EXPECT_TRUE(FileExists(report)) << report;
    }
    for (const auto& name : expectedJobs) {
        if (lstrcmpiA(name.substr(name.size() - 4).c_str(), ".job") != 0) continue;
        EXPECT_TRUE(FileExists(f + ChangeFileExt(name, ".kpl"))) << name;
        EXPECT_TRUE(FileExists(f + ChangeFileExt(name, ".vmk"))) << name;
    }

    // Made once: the next pass finds every output and starts nothing.
    const size_t launched = generator.Launches().size();
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), launched);
}

TEST(FoundNamesTest, ANameIsTakenAsItIsOrByItsAliasOrNotAtAll) {
    const struct {
        const char* name;
        const char* alias;
        bool usable;
        const char* taken;
    } cases[] = {
        {"Survey 12.job", "SURVEY~1.JOB", true, "Survey 12.job"},
        {".hidden.job", "HIDDEN~1.JOB", true, ".hidden.job"},
        {"Stra\xDF" "e.job", "", true, "Stra\xDF" "e.job"},
        {"a?b.job", "A_B~~TBX.JOB", true, "A_B~~TBX.JOB"},
        {"??.job", "", false, ""},
        {"\xCE\xB1\xCE\xB2.job", "", true, "\xCE\xB1\xCE\xB2.job"},
        {"Survey ??.job", "SURVEY~1.JOB", true, "SURVEY~1.JOB"},
        {"x|y.job", "X_Y~1.JOB", true, "X_Y~1.JOB"},
        {"a\"b.job", "A_B~1.JOB", true, "A_B~1.JOB"},
        {"a<b>.vmk", "", false, ""},
        {"a*b.job", "A*B~1.JOB", false, ""},
        {"a:b.job", "", false, ""},
        {"tab\there.job", "", false, ""},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAA data{};
        lstrcpynA(data.cFileName, c.name, MAX_PATH);
        lstrcpynA(data.cAlternateFileName, c.alias, 14);
        std::string taken = "untouched";
        EXPECT_EQ(UsableFoundName(data, taken), c.usable) << c.name;
        if (c.usable) {
            EXPECT_EQ(taken, c.taken) << c.name;
        }
    }
}

TEST_F(UnsafeInputsTest, AStyleSheetNameWithASeparatorOrTwoDotsIsNoStyleSheet) {
    for (const char* name : {"..\\Stakeout", "../Stakeout", "Sub\\Stakeout", "Sub/Stakeout", "..", "a..b"})
        EXPECT_FALSE(IsStyleSheetChosen(name)) << name;
    for (const char* name : {"Stakeout", "Stake.out", "Survey (metric)"}) EXPECT_TRUE(IsStyleSheetChosen(name)) << name;

    CreateForms();
    TempDir base;
    MakeDirectory(base / "Jobs");
    const std::string f = base / "Jobs\\";
    WriteTextFile(f + "a.job", "job");
    // A style sheet where the name leads: beside the style sheet folder.
    styleSheets.Add("..\\Outside.xsl", "htm");
    for (const char* name : {"..\\Outside", "../Outside", ".."}) {
        EXPECT_NO_THROW(TrayForm->ProcessFolder(f, name, false, false)) << name;
        EXPECT_FALSE(TrayForm->Busy) << name;
    }
    DeleteFileA((styleSheets.Path() + "..\\Outside.xsl").c_str());
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
    EXPECT_EQ(FindFiles(f + "*(*", faAnyFile).size(), 0u);
}

}  // namespace
