// Claims on jobs and the work folder: one holder at a time, also in another
// process; what a holder that has gone left is cleared, a live holder's work
// never; a finished output goes to its name only where no file lies.
#include <windows.h>
#include <memory>
#include <string>
#include "convert/JobClaim.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "support/OtherCopy.h"
#include "support/TestSupport.h"

namespace {

class JobClaimTest : public HalvornTest {
protected:
    std::string Work(const std::string& name) const { return jobs.Path() + ".halvorn\\" + name; }
    TempDir jobs;
};

TEST_F(JobClaimTest, AClaimLivesInAHiddenWorkFolderThatGoesWithIt) {
    std::unique_ptr<TJobClaim> claim;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "Survey 12", claim), ClaimAnswer::Held);
    const DWORD folder = GetFileAttributesA((jobs / ".halvorn").c_str());
    ASSERT_NE(folder, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(folder & FILE_ATTRIBUTE_HIDDEN);
    // The converter sees the job's base name and the output's extension.
    EXPECT_EQ(claim->WorkPath(jobs / "Survey 12.kpl"), Work("Survey 12.kpl"));
    WriteTextFile(Work("Survey 12.kpl"), "half");
    WriteTextFile(Work("Survey 12.kpq"), "side file");
    // Another job's work in the same folder is not the claim's.
    std::unique_ptr<TJobClaim> other;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "Survey 12.old", other), ClaimAnswer::Held);
    WriteTextFile(Work("Survey 12.old.kpl"), "other");
    claim.reset();
    EXPECT_FALSE(FileExists(Work("Survey 12.kpl")));
    EXPECT_FALSE(FileExists(Work("Survey 12.kpq")));
    EXPECT_FALSE(FileExists(Work("Survey 12.claim")));
    EXPECT_EQ(ReadTextFile(Work("Survey 12.old.kpl")), "other");
    other.reset();
    EXPECT_FALSE(DirectoryExists(jobs / ".halvorn"));
}

TEST_F(JobClaimTest, AJobIsHeldByOneHolderAtATime) {
    std::unique_ptr<TJobClaim> first, second, another;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "a", first), ClaimAnswer::Held);
    EXPECT_EQ(TJobClaim::Take(jobs.Path(), "A", second), ClaimAnswer::HeldElsewhere);
    EXPECT_EQ(TJobClaim::Take(jobs.Path(), "b", another), ClaimAnswer::Held);
    first.reset();
    EXPECT_EQ(TJobClaim::Take(jobs.Path(), "a", second), ClaimAnswer::Held);
}

TEST_F(JobClaimTest, AnotherProcesssClaimHoldsUntilItEndsAndItsWorkIsClearedOnlyThen) {
    OtherCopy other(jobs.Path(), "job", "job.vmk");
    ASSERT_EQ(other.Answer(), "held");
    std::unique_ptr<TJobClaim> claim;
    EXPECT_EQ(TJobClaim::Take(jobs.Path(), "job", claim), ClaimAnswer::HeldElsewhere);
    // A live holder's unfinished output stays where it is.
    ClearLeftWork(jobs.Path());
    EXPECT_EQ(ReadTextFile(Work("job.vmk")), "unfinished");

    // Ended at once: its claim is free and what it left goes.
    other.End();
    ASSERT_TRUE(WaitUntil([&] { return TJobClaim::Take(jobs.Path(), "job", claim) == ClaimAnswer::Held; }));
    claim.reset();
    EXPECT_FALSE(FileExists(Work("job.vmk")));
    EXPECT_FALSE(DirectoryExists(jobs / ".halvorn"));
}

TEST_F(JobClaimTest, WhatAPowerCutLeftIsTakenOverAndCleared) {
    // A claim file and an unfinished output, with no process behind them.
    MakeDirectory(jobs / ".halvorn");
    WriteTextFile(Work("cut.claim"), "");
    WriteTextFile(Work("cut.kpl"), "unfinished");
    WriteTextFile(Work("cut.kpq"), "side file");
    ClearLeftWork(jobs.Path());
    EXPECT_FALSE(DirectoryExists(jobs / ".halvorn"));
}

TEST_F(JobClaimTest, AFinishedOutputGoesToItsNameOnlyWhereNoFileLies) {
    std::unique_ptr<TJobClaim> claim;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "x", claim), ClaimAnswer::Held);
    const std::string work = claim->WorkPath(jobs / "x.kpl");
    WriteTextFile(work, "made");
    ASSERT_TRUE(claim->Place(work, jobs / "x.kpl"));
    EXPECT_EQ(ReadTextFile(jobs / "x.kpl"), "made");
    EXPECT_FALSE(FileExists(work));

    WriteTextFile(jobs / "x.vmk", "the user's own");
    WriteTextFile(claim->WorkPath(jobs / "x.vmk"), "made");
    EXPECT_FALSE(claim->Place(claim->WorkPath(jobs / "x.vmk"), jobs / "x.vmk"));
    EXPECT_EQ(ReadTextFile(jobs / "x.vmk"), "the user's own");
    EXPECT_FALSE(FileExists(claim->WorkPath(jobs / "x.vmk")));
}

TEST_F(JobClaimTest, AJobWhoseWorkPathsWouldBeTooLongForAConverterWorksUnderAShorterNameOfItsOwn) {
    // Two job names that fill the path up to the bound, and differ only at
    // their ends.
    const std::string start(MAX_PATH - 1 - jobs.Path().size() - 6, 'n');
    const std::string first = start + "-1", second = start + "-2";
    std::unique_ptr<TJobClaim> one, two, again;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), first, one), ClaimAnswer::Held);
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), second, two), ClaimAnswer::Held);
    EXPECT_EQ(TJobClaim::Take(jobs.Path(), first, again), ClaimAnswer::HeldElsewhere);
    const std::string work = one->WorkPath(jobs / (first + ".kpl"));
    EXPECT_LT(work.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_EQ(work.rfind(Work(start.substr(0, 100)), 0), 0u) << work;
    EXPECT_EQ(work.substr(work.size() - 4), ".kpl");
    EXPECT_NE(work, two->WorkPath(jobs / (second + ".kpl")));
    WriteTextFile(work, "half");
    ASSERT_TRUE(FileExists(work));
    one.reset();
    EXPECT_FALSE(FileExists(work));
}

TEST_F(JobClaimTest, AFolderThatCannotHoldTheWorkFolderRefusesClaims) {
    // A file where the work folder would be.
    WriteTextFile(jobs / ".halvorn", "a file of the user's");
    std::unique_ptr<TJobClaim> claim;
    EXPECT_EQ(TJobClaim::Take(jobs.Path(), "a", claim), ClaimAnswer::Refused);
    EXPECT_EQ(TJobClaim::Take(jobs.Path() + "gone\\", "a", claim), ClaimAnswer::Refused);
    EXPECT_EQ(ReadTextFile(jobs / ".halvorn"), "a file of the user's");
}

}  // namespace
