// The real program ended at once (as by a power cut, a forced restart or the
// task manager) while a converter writes: nothing half-made ever shows under
// the output's name, and the next start makes the output again, whole.
#include <windows.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "../JobTestSupport.h"
#include "../RunningProgram.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

class AbruptEndTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        InstallFixtureConverters(libraries);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
        StoreEntry("Folder1", jobs.Path(), "<None>", true, false);
    }
    static long Lines(const std::string& path) {
        const std::string text = ReadTextFile(path);
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }
    // Whatever lies under the output's name is whole: the converter's record
    // of the call ends with this line.
    bool OutputWholeOrMissing() const {
        if (!FileExists(output)) return true;
        const std::string text = ReadTextFile(output);
        const std::string last = "destination.folderZeroFilled=1\n";
        return text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0;
    }
    TempDir libraries, jobs;
    const std::string job = jobs / "survey.job";
    const std::string output = jobs / "survey.kpl";
    const std::string gate = jobs / "gate.open";
};

TEST_F(AbruptEndTest, AnOutputCutOffByAnAbruptEndIsMadeAgainWholeAtTheNextStart) {
    // The converter begins its output, then waits part-way.
    WriteTextFile(job, "inspect.pelqor=1,1200\ntranslate=partial,waitfile:" + gate + "\n");
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
    {
        RunningProgram program;
        ASSERT_TRUE(program.Started());
        bool whole = true;
        ASSERT_TRUE(WaitUntil([&] {
            whole = whole && OutputWholeOrMissing();
            return Lines(job + ".gated") == 1;
        }, 60000));
        EXPECT_TRUE(whole);
        EXPECT_FALSE(FileExists(output));
        TerminateProcess(program.Process(), 1);
        ASSERT_EQ(WaitForSingleObject(program.Process(), WaitBound(20000)), WAIT_OBJECT_0);
    }
    // The half-made file lies in the work folder only, in its claim's folder,
    EXPECT_FALSE(FileExists(output));
    // under the output's own file name, as the converter was handed it.
    const std::vector<std::string> left = ClaimWorkFiles(jobs.Path(), "survey.kpl");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadTextFile(left[0]), "unfinished");

    // The next start, at the interval a user has, makes it again.
    WriteTextFile(gate, "");
    DeleteRegValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds");
    RunningProgram again;
    ASSERT_TRUE(again.Started());
    bool whole = true;
    ASSERT_TRUE(WaitUntil([&] {
        whole = whole && OutputWholeOrMissing();
        return FileExists(output);
    }, 90000));
    EXPECT_TRUE(whole);
    EXPECT_TRUE(OutputWholeOrMissing());
    EXPECT_EQ(Lines(job + ".gated"), 2);
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(jobs / ".halvorn"); }));
}

}  // namespace
