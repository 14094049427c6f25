// Claims on jobs and the work folder: one holder at a time, also in another
// process; what a holder that has gone left is cleared, a live holder's work
// never; a finished output goes to its name only where no file lies.
#include <windows.h>
#include <winioctl.h>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "convert/JobClaim.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "../app/UnixSide.h"
#include "support/OtherCopy.h"
#include "support/TestSupport.h"

// What the tests put in place of a file server's answers, which Wine's local
// files never give.
struct JobClaimProbe {
    // A file server that gives up a PC's session drops its locks, unknown to
    // the copy that held them.
    static void DropLock(const TJobClaim& claim) {
        OVERLAPPED first{};
        UnlockFileEx(claim.locked_.get(), 0, 1, 0, &first);
    }
    static ClaimAnswer TakeWithLock(const std::string& folder, const std::string& base,
                                    std::unique_ptr<TJobClaim>& claim, TJobClaim::LockCall lock) {
        return TJobClaim::TakeWorkBase(folder, base, base, claim, lock);
    }
};

namespace {

BOOL WINAPI LockLostInTheNetwork(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED) {
    SetLastError(ERROR_UNEXP_NET_ERR);
    return FALSE;
}

// The buffer of a junction (a mount point reparse point), as the system's
// reparse-point call takes it.
struct MountPointBuffer {
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    WCHAR PathBuffer[MAX_PATH * 2 + 8];
};

// Makes an empty folder at link a junction to target, as "mklink /J" does.
// False where the file system (Wine's, say) takes no such reparse point.
bool MakeJunction(const std::string& link, const std::string& target) {
    if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
    std::wstring substitute = L"\\??\\", print;
    for (char c : target) print += static_cast<wchar_t>(static_cast<unsigned char>(c));
    if (!print.empty() && print.back() == L'\\') print.pop_back();
    substitute += print;
    MountPointBuffer buffer{};
    buffer.ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD substituteBytes = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
    const WORD printBytes = static_cast<WORD>(print.size() * sizeof(WCHAR));
    buffer.SubstituteNameOffset = 0;
    buffer.SubstituteNameLength = substituteBytes;
    buffer.PrintNameOffset = static_cast<WORD>(substituteBytes + sizeof(WCHAR));
    buffer.PrintNameLength = printBytes;
    std::memcpy(buffer.PathBuffer, substitute.c_str(), substituteBytes + sizeof(WCHAR));
    std::memcpy(reinterpret_cast<char*>(buffer.PathBuffer) + buffer.PrintNameOffset, print.c_str(),
                printBytes + sizeof(WCHAR));
    buffer.ReparseDataLength = static_cast<WORD>(8 + substituteBytes + printBytes + 2 * sizeof(WCHAR));
    const UniqueKernelHandle folder(CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    DWORD returned = 0;
    const bool made = folder && DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, &buffer,
                                                buffer.ReparseDataLength + 8, nullptr, 0, &returned, nullptr);
    if (!made) RemoveDirectoryA(link.c_str());
    return made && (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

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
    // The converter is handed the output's own file name, in a folder of
    // the claim's own.
    const std::string work = claim->WorkPath(jobs / "Survey 12.kpl");
    EXPECT_EQ(ExtractFileName(work), "Survey 12.kpl") << work;
    const std::string claimFolder = ExtractFilePath(work);
    EXPECT_EQ(ExtractFilePath(claimFolder.substr(0, claimFolder.size() - 1)), Work("")) << work;
    EXPECT_EQ(claimFolder.size(), Work("12345678\\").size()) << work;
    EXPECT_TRUE(DirectoryExists(claimFolder));
    const std::string side = ChangeFileExt(work, ".kpq");
    WriteTextFile(work, "half");
    WriteTextFile(side, "side file");
    // Another job's work in the same folder is not the claim's.
    std::unique_ptr<TJobClaim> other;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "Survey 12.old", other), ClaimAnswer::Held);
    WriteTextFile(other->WorkPath(jobs / "Survey 12.old.kpl"), "other");
    WriteTextFile(Work("Survey 12.old.kpl"), "other");
    claim.reset();
    EXPECT_FALSE(FileExists(work));
    EXPECT_FALSE(FileExists(side));
    EXPECT_FALSE(DirectoryExists(claimFolder));
    EXPECT_FALSE(FileExists(Work("Survey 12.claim")));
    EXPECT_TRUE(FileExists(Work("Survey 12.old.kpl")));
    EXPECT_EQ(ReadTextFile(other->WorkPath(jobs / "Survey 12.old.kpl")), "other");
    other.reset();
    DeleteFileA(Work("Survey 12.old.kpl").c_str());
    ClearLeftWork(jobs.Path());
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
    const std::vector<std::string> unfinished = ClaimWorkFiles(jobs.Path(), "job.vmk");
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(ReadTextFile(unfinished[0]), "unfinished");

    // Ended at once: its claim is free and what it left goes.
    other.End();
    ClearLeftWork(jobs.Path());
    EXPECT_FALSE(FileExists(unfinished[0]));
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
    EXPECT_EQ(ExtractFileName(work).rfind(start.substr(0, 60), 0), 0u) << work;
    EXPECT_EQ(work.substr(work.size() - 4), ".kpl");
    EXPECT_NE(ExtractFileName(work), ExtractFileName(two->WorkPath(jobs / (second + ".kpl"))));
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

TEST_F(JobClaimTest, ALinkInTheWorkFoldersPlaceIsNeverFollowed) {
    // Whoever may write to the folder can put a link where the work folder
    // goes: a junction on Windows, a symbolic link here, which Wine follows
    // as Windows follows a junction when nothing checks.
    const char* const kinds[] = {"symbolic link", "junction"};
    const char* const files[] = {"thesis.docx", "thesis.pdf", "budget.xlsx", "notes.txt", "cut.kpl", "cut.claim"};
    for (const std::string kind : kinds) {
        TempDir folder, behind;
        for (const char* name : files) WriteTextFile(behind / name, name);
        const std::string link = folder / ".halvorn";
        if (kind == "junction") {
            if (!MakeJunction(link, behind.Path())) {
                std::printf("[ NOTE     ] no junction can be made here; the symbolic link stands in for it\n");
                continue;
            }
        } else {
            std::string target = UnixPathOf(behind.Path());
            if (!target.empty() && target.back() == '/') target.pop_back();
            ASSERT_TRUE(MakeUnixSymlink(target, link));
        }
        ASSERT_NE(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << kind;
        for (int pass = 0; pass < 2; ++pass) {
            ClearLeftWork(folder.Path());
            for (const char* job : {"cut", "thesis", "new"}) {
                std::unique_ptr<TJobClaim> claim;
                EXPECT_EQ(TJobClaim::Take(folder.Path(), job, claim), ClaimAnswer::Refused) << kind << " " << job;
                EXPECT_EQ(GetLastError(), kWorkFolderNotPlain) << kind;
            }
        }
        for (const char* name : files) EXPECT_EQ(ReadTextFile(behind / name), name) << kind;
        EXPECT_EQ(FindFiles(behind / "*", faAnyFile & ~faDirectory).size(), std::size(files)) << kind;
        EXPECT_NE(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << kind;
        RemoveDirectoryA(link.c_str());
        DeleteFileA(link.c_str());
    }
}

TEST_F(JobClaimTest, ClearingRemovesOnlyTheNamesThisProgramMakes) {
    // A plain work folder into which a user, a sync tool or another program
    // put files of their own, beside what a copy that has gone left.
    MakeDirectory(jobs / ".halvorn");
    // Folders of claims whose holders have gone are named by their marks;
    // only the work files in them are the program's.
    for (const char* folder : {"0123ABCD", "9abcdef0", "0123ABCE", "notes", "0123ABC", "0123ABCD0"})
        MakeDirectory(Work(folder));
    const char* const theirs[] = {"thesis.docx", "thesis.pdf", "budget.xlsx", "notes.txt", "cut.kpl.txt", "cut.kplx",
                                  "cut", "0123ABCE\\notes.txt", "0123ABCE\\cut.kplx",
                                  "notes\\cut.kpl", "0123ABC\\cut.kpl", "0123ABCD0\\cut.kpl"};
    const char* const ours[] = {"cut.kpl", "cut.claim", "cut.0123ABCD.vmk", "0123ABCD\\cut.vmk", "0123ABCD\\cut.kpq",
                                "9abcdef0\\thesis.kpl", "0123ABCE\\cut.kpl"};
    for (const char* name : theirs) WriteTextFile(Work(name), name);
    for (const char* name : ours) WriteTextFile(Work(name), name);
    MakeDirectory(Work("0123ABCE\\inner"));
    ClearLeftWork(jobs.Path());
    for (const char* name : theirs) EXPECT_EQ(ReadTextFile(Work(name)), name);
    for (const char* name : ours) EXPECT_FALSE(FileExists(Work(name))) << name;
    EXPECT_FALSE(DirectoryExists(Work("0123ABCD")));
    EXPECT_FALSE(DirectoryExists(Work("9abcdef0")));
    EXPECT_TRUE(DirectoryExists(Work("0123ABCE\\inner")));
    // The work folder stays while anything lies in it.
    EXPECT_TRUE(DirectoryExists(jobs / ".halvorn"));
}

TEST_F(JobClaimTest, AJobHasOneClaimHoweverItsFolderIsReached) {
    // One PC reaches the folder by a drive letter, another by a long UNC
    // path: here, the same folder spelt shorter and longer.
    const std::string shorter = jobs.Path(), longer = jobs.Path() + ".\\.\\.\\.\\.\\.\\";
    // A name that fits whole beside the shorter spelling, and a short one.
    const size_t room = MAX_PATH - 1 - shorter.size() - std::string(".halvorn\\.claim").size();
    for (const std::string& name : {std::string("Survey 12"), std::string(room, 'n')}) {
        std::unique_ptr<TJobClaim> one, two;
        ASSERT_EQ(TJobClaim::Take(shorter, name, one), ClaimAnswer::Held) << name.size();
        EXPECT_EQ(TJobClaim::Take(longer, name, two), ClaimAnswer::HeldElsewhere) << name.size();
        one.reset();
        ASSERT_EQ(TJobClaim::Take(longer, name, two), ClaimAnswer::Held) << name.size();
        EXPECT_EQ(TJobClaim::Take(shorter, name, one), ClaimAnswer::HeldElsewhere) << name.size();
    }
}

TEST_F(JobClaimTest, AClaimWhoseLockWasLostPlacesNothingAndLeavesTheNewHoldersWork) {
    std::unique_ptr<TJobClaim> claim;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "job", claim), ClaimAnswer::Held);
    EXPECT_TRUE(claim->Holds());
    const std::string work = claim->WorkPath(jobs / "job.kpl");
    WriteTextFile(work, "made");
    // The PC's session with the file server drops, and another copy takes
    // the job over and is half-way through the same output.
    JobClaimProbe::DropLock(*claim);
    OtherCopy other(jobs.Path(), "job", "job.kpl");
    ASSERT_EQ(other.Answer(), "held");
    EXPECT_FALSE(claim->Holds());
    EXPECT_FALSE(claim->Place(work, jobs / "job.kpl"));
    EXPECT_FALSE(FileExists(jobs / "job.kpl"));
    claim.reset();
    // The other copy's work file is its own: nothing of this copy's touched it.
    const std::vector<std::string> left = ClaimWorkFiles(jobs.Path(), "job.kpl");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadTextFile(left[0]), "unfinished");
}

TEST_F(JobClaimTest, AClaimsCleanUpNeverTouchesAnotherClaimsFolder) {
    // Claims of two jobs in this copy and of a third in another process,
    // each with a converter half-way through an output.
    OtherCopy other(jobs.Path(), "third", "job.vmk");
    ASSERT_EQ(other.Answer(), "held");
    std::unique_ptr<TJobClaim> first, second;
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "first", first), ClaimAnswer::Held);
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "second", second), ClaimAnswer::Held);
    const std::string mine = first->WorkPath(jobs / "job.vmk"), theirs = second->WorkPath(jobs / "job.vmk");
    ASSERT_NE(ExtractFilePath(mine), ExtractFilePath(theirs));
    WriteTextFile(mine, "first");
    WriteTextFile(theirs, "second");
    first.reset();
    ClearLeftWork(jobs.Path());
    EXPECT_FALSE(FileExists(mine));
    EXPECT_EQ(ReadTextFile(theirs), "second");
    EXPECT_EQ(ClaimWorkFiles(jobs.Path(), "second.vmk").size(), 1u);
    EXPECT_EQ(ClaimWorkFiles(jobs.Path(), "third.vmk").size(), 1u);
    // A live holder's folder can be neither removed nor renamed, so nothing
    // takes its place while the claim lasts.
    const std::string held = ExtractFilePath(theirs);
    EXPECT_FALSE(MoveFileA(held.substr(0, held.size() - 1).c_str(), Work("moved").c_str()));
    second.reset();
    other.End();
    ClearLeftWork(jobs.Path());
    EXPECT_FALSE(DirectoryExists(jobs / ".halvorn"));
}

TEST_F(JobClaimTest, ALinkInAClaimFoldersPlaceIsNeverFollowed) {
    const char* const kinds[] = {"symbolic link", "junction"};
    const char* const files[] = {"job.kpl", "job.vmk", "job.kpq", "notes.txt"};
    for (const std::string kind : kinds) {
        TempDir folder, behind;
        for (const char* name : files) WriteTextFile(behind / name, name);
        MakeDirectory(folder / ".halvorn");
        // Named as a claim's folder is, as if its holder had gone.
        const std::string link = folder / ".halvorn\\0123ABCD";
        if (kind == "junction") {
            if (!MakeJunction(link, behind.Path())) {
                std::printf("[ NOTE     ] no junction can be made here; the symbolic link stands in for it\n");
                continue;
            }
        } else {
            std::string target = UnixPathOf(behind.Path());
            if (!target.empty() && target.back() == '/') target.pop_back();
            ASSERT_TRUE(MakeUnixSymlink(target, link));
        }
        ASSERT_NE(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << kind;
        for (int pass = 0; pass < 2; ++pass) {
            ClearLeftWork(folder.Path());
            std::unique_ptr<TJobClaim> claim;
            ASSERT_EQ(TJobClaim::Take(folder.Path(), "job", claim), ClaimAnswer::Held) << kind;
            EXPECT_NE(ExtractFilePath(claim->WorkPath(folder / "job.kpl")), link + "\\") << kind;
        }
        for (const char* name : files) EXPECT_EQ(ReadTextFile(behind / name), name) << kind;
        EXPECT_NE(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << kind;
        RemoveDirectoryA(link.c_str());
        DeleteFileA(link.c_str());
    }
}

TEST_F(JobClaimTest, ALockThatFailsForAnyReasonButAnotherHolderRefusesTheClaim) {
    std::unique_ptr<TJobClaim> claim;
    const ClaimAnswer answer = JobClaimProbe::TakeWithLock(jobs.Path(), "job", claim, LockLostInTheNetwork);
    const DWORD reason = GetLastError();
    EXPECT_EQ(answer, ClaimAnswer::Refused);
    EXPECT_EQ(reason, static_cast<DWORD>(ERROR_UNEXP_NET_ERR));
    EXPECT_FALSE(claim);
}

TEST_F(JobClaimTest, AWorkFolderBeingRemovedIsHeldElsewhereNotRefused) {
    // Another copy removing the emptied work folder: its delete is pending
    // until its handle closes. Windows refuses every open meanwhile (and a
    // claim file's too, which Wine does not); Wine refuses the folder to a
    // handle that would not share its removal.
    MakeDirectory(jobs / ".halvorn");
    UniqueKernelHandle removing(CreateFileA((jobs / ".halvorn").c_str(), DELETE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(removing);
    FILE_DISPOSITION_INFO remove{TRUE};
    ASSERT_TRUE(SetFileInformationByHandle(removing.get(), FileDispositionInfo, &remove, sizeof(remove)));
    std::unique_ptr<TJobClaim> claim;
    EXPECT_EQ(TJobClaim::Take(jobs.Path(), "job", claim), ClaimAnswer::HeldElsewhere);
    claim.reset();
    removing.reset();
    ClearLeftWork(jobs.Path());
    ASSERT_EQ(TJobClaim::Take(jobs.Path(), "job", claim), ClaimAnswer::Held);
    claim.reset();
    EXPECT_FALSE(DirectoryExists(jobs / ".halvorn"));
}

}  // namespace
