// Work on a job by one copy of the program at a time, on every PC that watches
// the job's folder, and outputs that appear under their own names only when
// they are whole.
//
// A copy claims a job before it converts it or launches its report: it opens
// a claim file in a hidden work folder beside the job and takes a byte-range
// lock on it. Locks reach every copy that opens the file, also across PCs
// through a file server, and the system drops them with the process that held
// them (the server, with the session of a PC that is gone). So a claim whose
// lock can be taken is one whose holder has gone, and it is taken over.
//
// A converter writes its output under the output's own file name (the job's
// base name and the output's extension, as a converter has always been handed
// it: it may write that name into the file, or name side files after it) in
// a folder of the claim's own in the work folder, named by a mark that the
// claim writes into its claim file. The finished file is flushed to the disk
// and then moved to its own name, never over a file that lies there.
// Whatever ends a call, no program ever finds a half-made file under an
// output's name, and what is left in the work folder belongs to a claim, so
// only its holder, or a copy that finds its holder gone, removes it.
//
// The watched folder is often a share that anyone may write to, so nothing
// that lies there is trusted: the work folder counts only as a plain folder
// (never a junction, symbolic link or mount point, which would lead the
// clearing into another folder), and only the names this program makes are
// ever removed from it.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include "platform/Handles.h"

// The work folder's name: hidden, beside the job files, there only while a
// job of the folder is being worked on or after an abrupt end.
inline constexpr char kWorkFolderName[] = ".halvorn";

// True for the work folder's name, compared as the file system compares names.
bool IsWorkFolderName(std::wstring_view name);

enum class ClaimAnswer {
    Held,           // this copy works on the job now
    HeldElsewhere,  // another copy works on it: left for a later pass
    Refused,        // the folder holds no work folder (read-only, say, or a link lies in its place):
                    // nothing can be made there; the system's reason is in GetLastError
};

// The reason a claim is refused where a link (junction, symbolic link, mount
// point) or another thing that is no plain folder lies at the work folder's
// name.
inline constexpr DWORD kWorkFolderNotPlain = ERROR_CANT_ACCESS_FILE;

class TJobClaim {
    struct Token {
        explicit Token() = default;
    };

public:
    // Claims the job of the given base name (its file name without the
    // extension) in a folder that ends with "\". A job file and the Velmark
    // export beside it share one claim, as they share one report.
    static ClaimAnswer Take(const std::string& folder, const std::string& baseName,
                            std::unique_ptr<TJobClaim>& claim);
    // Removes what the claim made (its work files and its claim file, and
    // the work folder once nothing else lies in it), then gives the job up.
    ~TJobClaim();
    TJobClaim(const TJobClaim&) = delete;
    TJobClaim& operator=(const TJobClaim&) = delete;
    // Only Take makes a claim.
    TJobClaim(Token, const std::string& folder, const std::string& baseName, std::string workBaseName,
              std::string mark, UniqueKernelHandle workFolder, UniqueKernelHandle claimFolder,
              UniqueKernelHandle lockedFile);

    // A key for the claim: the same for every claim of the same job.
    const std::string& Key() const noexcept { return key_; }
    // Where a converter writes the output that belongs at outputPath: the
    // claim's own folder in the work folder, and in it the job's base name
    // (cut when it is long) and the output's extension. Every claim has a
    // folder of its own, so no other holder of the job, before or after,
    // writes or removes it.
    std::string WorkPath(const std::string& outputPath) const;
    // Whether the job is still this copy's: its lock still held, and the
    // claim file at its name still the one locked, and not taken over. A PC
    // whose session with the file server dropped (a laptop that slept) loses
    // its locks without being told.
    bool Holds() const;
    // Puts the finished work file at its own name, once the claim is seen to
    // hold still: flushed first, so that not even a power cut leaves it half
    // there, and never over a file that lies at that name now. False when it
    // did not get there; the work file is gone then, as far as it can be
    // removed.
    bool Place(const std::string& workPath, const std::string& outputPath) const;
    // Removes a work file: an unfinished output, or one that was left.
    void Discard(const std::string& workPath) const;

private:
    friend void ClearLeftWork(const std::string& folder);
    friend struct JobClaimProbe;
    // The lock call; tests put the answer of a file server in its place.
    using LockCall = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED);
    // A job held elsewhere gives its holder's mark in holdersMark where it
    // can be read.
    static ClaimAnswer TakeWorkBase(const std::string& folder, const std::string& baseName, std::string workBase,
                                    std::unique_ptr<TJobClaim>& claim, LockCall lock,
                                    std::string* holdersMark = nullptr);
    // The claim's own folder in the work folder, ending with "\".
    std::string ClaimFolder() const;

    std::string workFolder_;
    // The name its claim and work files take in the work folder.
    std::string workBase_;
    // What sets this claim's work files apart from every other claim's (its
    // folder's name), and what it wrote into its claim file.
    std::string mark_;
    std::string key_;
    // Open all the while: a folder open without leave to delete it can be
    // neither removed nor renamed, so no link can take its place meanwhile.
    UniqueKernelHandle workFolderHandle_;
    UniqueKernelHandle claimFolderHandle_;
    UniqueKernelHandle locked_;
    // Opened to be deleted when closed, so that the claim file goes with the
    // process also when that ends abruptly.
    UniqueKernelHandle deleteOnClose_;
};

// Clears what holders that have gone left in the work folder of a folder
// that ends with "\": their claims, each only once it is taken over, and
// their claims' folders with the unfinished outputs in them. A live holder's
// work stays, and so does every file and folder of a name this program does
// not make. Removes the work folder
// once it is empty. A work folder that is no plain folder is left as it is,
// and nothing in it or behind it is touched.
void ClearLeftWork(const std::string& folder);
