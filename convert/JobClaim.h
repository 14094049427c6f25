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
// A converter writes its output under a work name in the work folder (the
// job's base name and the output's extension, as before, only in another
// folder); the finished file is flushed to the disk and then moved to its own
// name, never over a file that lies there. Whatever ends a call, no program
// ever finds a half-made file under an output's name, and what is left in the
// work folder belongs to a claim, so only its holder, or whoever takes the
// claim over once the holder has gone, removes it.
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
    Refused,        // the folder holds no work folder (read-only, say): nothing can be made there;
                    // the system's reason is in GetLastError
};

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
              UniqueKernelHandle lockedFile);

    // A key for the claim: the same for every claim of the same job.
    const std::string& Key() const noexcept { return key_; }
    // Where a converter writes the output that belongs at outputPath: the
    // work folder, the job's base name (cut where the path would be too long
    // for a converter) and the output's extension.
    std::string WorkPath(const std::string& outputPath) const;
    // Puts the finished work file at its own name: flushed first, so that
    // not even a power cut leaves it half there, and never over a file that
    // lies at that name now. False when it did not get there; the work file
    // is gone then, as far as it can be removed.
    bool Place(const std::string& workPath, const std::string& outputPath) const;
    // Removes a work file: an unfinished output, or one that was left.
    void Discard(const std::string& workPath) const;

private:
    // Removes the work files of the claim's job, whatever the converter
    // wrote beside its output.
    void RemoveWorkFiles() const;

    std::string workFolder_;
    // The name its claim and work files take in the work folder.
    std::string workBase_;
    std::string key_;
    UniqueKernelHandle locked_;
    // Opened to be deleted when closed, so that the claim file goes with the
    // process also when that ends abruptly.
    UniqueKernelHandle deleteOnClose_;
};

// Clears what holders that have gone left in the work folder of a folder
// that ends with "\": their unfinished outputs and their claims, each job's
// only once its claim is taken over. A live holder's work stays. Removes the
// work folder once it is empty.
void ClearLeftWork(const std::string& folder);
