// The events real passes make, with the converter stand-ins and the fixture
// report generator: each kind once per happening, with its file and folder,
// in the order they happened; kept across a restart; and nothing written by
// a pass that makes nothing.
#include <windows.h>
#include <string>
#include <vector>
#include "../JobTestSupport.h"
#include "../RunningProgram.h"
#include "../UnixSide.h"
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "convert/ConverterFixtures.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

// kind|file|folder|message of each event from the first one on.
std::vector<std::string> EventsFrom(size_t first) {
    std::vector<std::string> described;
    const auto& events = TrayForm->Activity.Record.Events();
    for (size_t i = first; i < events.size(); ++i) {
        const ActivityEvent& e = events[i];
        described.push_back(std::string(ActivityKindName(e.Kind)) + "|" + e.File + "|" + e.Folder + "|" + e.Message);
    }
    return described;
}

size_t EventCount() { return TrayForm->Activity.Record.Events().size(); }

std::string ActivityFileContent() {
    const UniqueKernelHandle file(CreateFileW(ActivityFilePath().c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr) && got > 0) content.append(chunk, got);
    return content;
}

class ActivityPassTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        InstallFixtureConverters(libraries);
        styleSheets.Add("Stakeout.xsl", "htm");
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 60);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
    }
    // The boxes a pass shows are answered; a fault's configuration window is
    // closed again, as the user would.
    void PassAndAnswer() {
        Pass();
        if (DefineFoldersForm->Visible()) {
            DefineFoldersForm->Hide();
            DefineFoldersForm->ConfigurationOpen = false;
        }
    }
    TempDir libraries;
};

TEST_F(ActivityPassTest, EachKindOfEventComesOncePerHappeningWithItsFileAndFolderInTheOrderItHappened) {
    // One job file a folder: entries are worked on in the registry's order of
    // their names, so the events have one order.
    TempDir made, failing, old, odd, faulting, root;
    WriteTextFile(made / "a.job", "inspect.pelqor=1,1200\n");
    WriteTextFile(failing / "fail.job", "inspect.pelqor=1,1200\ntranslate=error:Unknown record 7,zero\n");
    WriteTextFile(old / "old.job", "inspect.pelqor=1,1099\n");
    WriteTextFile(odd / "odd.job", "not a job file\n");
    WriteTextFile(faulting / "fault.job", "inspect.pelqor=fault\n");
    const std::string away = root / "Jobs";
    StoreEntry("Folder1", made.Path(), "Stakeout", true, true);
    StoreEntry("Folder2", failing.Path(), "<None>", true, true);
    StoreEntry("Folder3", old.Path(), "<None>", true, true);
    StoreEntry("Folder4", odd.Path(), "<None>", true, true);
    StoreEntry("Folder5", faulting.Path(), "<None>", true, true);
    StoreEntry("Folder6", away, "<None>", true, true);
    CreateForms();

    PassAndAnswer();
    std::vector<std::string> events = EventsFrom(0);
    ASSERT_EQ(events.size(), 10u);
    const std::vector<std::string> expected{
        "KappelMade|a.kpl|" + made.Path() + "|",
        "VelmarkMade|a.vmk|" + made.Path() + "|",
        "ReportStarted|a(Stakeout).htm|" + made.Path() + "|",
        "KappelFailed|fail.job|" + failing.Path() + "|Unknown record 7",
        "VelmarkFailed|fail.job|" + failing.Path() + "|Unknown record 7",
        "KappelFailed|old.job|" + old.Path() + "|Cannot locate the required file converter .)",
        "VelmarkFailed|old.job|" + old.Path() + "|Cannot convert this 10.99 version job file (" + old.Path() +
            "old.job) to a Velmark file.",
        "JobNotConvertible|odd.job|" + odd.Path() + "|No installed file converter recognises the job file.",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(events[i], expected[i]) << i;
    EXPECT_EQ(events[8].rfind("JobFaulted|fault.job|" + faulting.Path() + "|", 0), 0u) << events[8];
    EXPECT_NE(events[8].find("encountered while inspecting the job file"), std::string::npos) << events[8];
    EXPECT_EQ(events[9], "FolderUnreachable||" + away + "|");
    // What the boxes said is what the record says.
    ASSERT_EQ(messages->Shown.size(), 2u);
    EXPECT_EQ(messages->Shown[0].Text, "Job file conversion error: Unknown record 7");

    // The same state again: nothing new happened, and nothing is written.
    const std::string written = ActivityFileContent();
    EXPECT_FALSE(written.empty());
    PassAndAnswer();
    PassAndAnswer();
    EXPECT_EQ(EventCount(), 10u);
    EXPECT_EQ(ActivityFileContent(), written);
    EXPECT_EQ(messages->Shown.size(), 2u);

    // The folder comes, with a job file; the failing job file is written
    // anew, so its failure is a new happening.
    MakeDirectory(away);
    WriteTextFile(away + "\\b.job", "inspect.munto=1,300\n");
    WriteTextFile(failing / "fail.job", "inspect.pelqor=1,1200\ntranslate=error:Unknown record 8,zero\n");
    PassAndAnswer();
    EXPECT_EQ(EventsFrom(10), (std::vector<std::string>{
                                  "KappelFailed|fail.job|" + failing.Path() + "|Unknown record 8",
                                  "VelmarkFailed|fail.job|" + failing.Path() + "|Unknown record 8",
                                  "FolderBack||" + away + "|",
                                  "KappelMade|b.kpl|" + away + "\\|",
                                  "VelmarkMade|b.vmk|" + away + "\\|",
                              }));
    // Gone again: told again, once.
    RemoveTree(away);
    PassAndAnswer();
    PassAndAnswer();
    EXPECT_EQ(EventsFrom(15), (std::vector<std::string>{"FolderUnreachable||" + away + "|"}));
}

TEST_F(ActivityPassTest, AReportStartedAgainForTheSameInputIsToldOnce) {
    TempDir jobs;
    WriteTextFile(jobs / "a.vmk", "export");
    // A folder has the report's name: the report generator cannot write the
    // report, and every pass starts it again.
    MakeDirectory(jobs / "a(Stakeout).htm");
    StoreEntry("Folder1", jobs.Path(), "Stakeout", false, false);
    CreateForms();
    for (int pass = 0; pass < 2; ++pass) {
        Pass();
        ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    }
    EXPECT_EQ(generator.Launches().size(), 2u);
    const std::vector<std::string> started{"ReportStarted|a(Stakeout).htm|" + jobs.Path() + "|"};
    EXPECT_EQ(EventsFrom(0), started);
    // An export written anew is a new input.
    WriteTextFile(jobs / "a.vmk", "export, written anew");
    Pass();
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), 3u);
    EXPECT_EQ(EventsFrom(1), started);
}

TEST_F(ActivityPassTest, TheRecordAndTheFoldersThatAreAwaySurviveARestart) {
    TempDir jobs, root;
    const std::string away = root / "Gone";
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    StoreEntry("Folder1", jobs.Path(), "<None>", true, false);
    StoreEntry("Folder2", away, "<None>", true, false);
    CreateForms();
    Pass();
    const std::vector<std::string> before = EventsFrom(0);
    EXPECT_EQ(before, (std::vector<std::string>{"KappelMade|a.kpl|" + jobs.Path() + "|",
                                                "FolderUnreachable||" + away + "|"}));

    // The program ends and starts again: the record is there, and the folder
    // that is still away is not told of again.
    Application().DestroyForms();
    CreateForms();
    EXPECT_EQ(EventsFrom(0), before);
    Pass();
    EXPECT_EQ(EventsFrom(0), before);

    // Back while the program did not run: told at the first pass.
    Application().DestroyForms();
    MakeDirectory(away);
    CreateForms();
    Pass();
    EXPECT_EQ(EventsFrom(2), (std::vector<std::string>{"FolderBack||" + away + "|"}));
}

TEST_F(ActivityPassTest, ACheckThatStopsOnTheSameErrorIsToldOnceUntilACheckEnds) {
    TempDir jobs;
    StoreEntry("Folder1", jobs.Path(), "<None>", true, false);
    CreateForms();
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    StoreValdricFolderOfTheWrongType();
    Pass();
    Pass();
    ASSERT_EQ(messages->Shown.size(), 2u);
    const std::vector<std::string> stopped = EventsFrom(0);
    ASSERT_EQ(stopped.size(), 1u);
    ASSERT_EQ(stopped[0].rfind("CheckStopped|||", 0), 0u) << stopped[0];
    // The box ends the error's message with a full stop.
    const std::string error = stopped[0].substr(15);
    EXPECT_TRUE(messages->Shown[0].Text == error || messages->Shown[0].Text == error + ".") << error;

    InstallFixtureConverters(libraries);
    Pass();
    EXPECT_EQ(EventsFrom(1), (std::vector<std::string>{"KappelMade|a.kpl|" + jobs.Path() + "|"}));
    StoreValdricFolderOfTheWrongType();
    WriteTextFile(jobs / "b.job", "inspect.pelqor=1,1200\n");
    Pass();
    EXPECT_EQ(EventsFrom(2), stopped);
}

TEST_F(ActivityPassTest, AFileWhoseNameTheCodePageCannotSpellIsToldOnceAsLeftAlone) {
    TempDir jobs;
    // "Łódź.job", made on the Unix side.
    ASSERT_TRUE(MakeUnixFile(jobs.Path(), "\xC5\x81\xC3\xB3\x64\xC5\xBA.job", "inspect.pelqor=1,1200\n"));
    WIN32_FIND_DATAW data{};
    UniqueFind found = FindFirstEntry(jobs / "*.job", data);
    ASSERT_TRUE(found);
    if (data.cAlternateFileName[0] != L'\0') GTEST_SKIP() << "the file system gives the name a short alias";
    StoreEntry("Folder1", jobs.Path(), "<None>", true, false);
    CreateForms();
    Pass();
    Pass();
    const std::vector<std::string> events = EventsFrom(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("JobRefused|", 0), 0u) << events[0];
    EXPECT_NE(events[0].find("|Cannot take the file "), std::string::npos) << events[0];
}

TEST_F(ActivityPassTest, TheProgramKeepsItsActivityInTheUsersLocalApplicationDataAcrossARestart) {
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    StoreEntry("Folder1", jobs.Path(), "<None>", true, false);
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
    {
        RunningProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(WaitUntil([&] { return FileExists(jobs / "a.kpl"); }, 30000));
        EXPECT_TRUE(program.End());
    }
    const auto described = [] {
        std::vector<std::string> events;
        const TActivityRecord record(ActivityFilePath());
        for (const ActivityEvent& e : record.Events())
            events.push_back(std::string(ActivityKindName(e.Kind)) + "|" + e.File + "|" + e.Folder);
        return events;
    };
    const std::vector<std::string> expected{"KappelMade|a.kpl|" + jobs.Path()};
    EXPECT_EQ(described(), expected);
    {
        RunningProgram program;
        ASSERT_TRUE(program.Started());
        HWND tray = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (tray = program.TrayWindow()) != nullptr; }, 30000));
        program.WaitForMessageLoop(tray);
        EXPECT_TRUE(program.End());
    }
    EXPECT_EQ(described(), expected);
}

}  // namespace
