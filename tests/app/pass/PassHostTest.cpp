// A pass run by a host of its own, without the tray form: what the pass asks
// of its host, and a host that ends it.
#include <windows.h>
#include "../JobTestSupport.h"
#include "app/activity/Activity.h"
#include "app/pass/PassHost.h"
#include "app/pass/PassMemory.h"
#include "app/pass/WatchPass.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace {

// Answers a pass from plain members instead of a form: a test sets goOn before the pass runs, then
// reads the count of questions and the recorded activity afterwards.
class StandInHost : public TPassHost {
public:
    explicit StandInHost(std::wstring activityPath) : activity_(std::move(activityPath)) {}

    bool PassMayGoOn() const override {
        ++asked;
        return goOn;
    }
    void LetMessagesThrough() override { ++letThrough; }
    void ConverterCallsEnded() override {}
    TActivity& PassActivity() override { return activity_; }
    std::string StyleSheetFolder() const override { return {}; }
    HWND LaunchWindow() const override { return nullptr; }

    const TActivity& Activity() const { return activity_; }

    bool goOn = true;
    // Mutable because PassMayGoOn is const and still counts its calls.
    mutable int asked = 0;
    int letThrough = 0;

private:
    TActivity activity_;
};

class PassHostTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        InstallFixtureConverters(libraries);
        WriteTextFile(jobs / "survey.job", "inspect.pelqor=1,1200\n");
    }
    // These must stay declared before host: members are built in declaration order, and host's
    // initializer takes its path from records.
    TempDir libraries, jobs, records;
    StandInHost host{Widen(records / "Activity.txt")};
    TPassMemory memory;
};

TEST_F(PassHostTest, APassMakesTheMissingFilesAndTellsItsHostsActivity) {
    TWatchPass pass(host, memory);
    // Only the Kappel output is asked for, so one job file gives survey.kpl and a FilesMade of 1.
    pass.ProcessFolder(jobs.Path(), "<None>", true, false, false);
    EXPECT_TRUE(FileExists(jobs / "survey.kpl"));
    EXPECT_EQ(pass.FilesMade, 1u);
    EXPECT_FALSE(memory.Busy);
    EXPECT_GT(host.asked, 0);
    // An assertion that stops the test, since back() on an empty list is undefined.
    ASSERT_FALSE(host.Activity().Record.Events().empty());
    EXPECT_EQ(host.Activity().Record.Events().back().Kind, ActivityKind::KappelMade);
}

TEST_F(PassHostTest, AHostThatEndsThePassGetsNothingMade) {
    host.goOn = false;
    TWatchPass pass(host, memory);
    // Both outputs are asked for here, so neither is missing merely because it was not wanted.
    pass.ProcessFolder(jobs.Path(), "<None>", true, true, false);
    EXPECT_FALSE(FileExists(jobs / "survey.kpl"));
    EXPECT_FALSE(FileExists(jobs / "survey.vmk"));
    EXPECT_EQ(pass.FilesMade, 0u);
    // A pass cut short must clear the flag as well.
    EXPECT_FALSE(memory.Busy);
}

}  // namespace
