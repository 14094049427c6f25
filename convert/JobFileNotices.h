// What the user has been told about job files. A pass meets the same job
// files every interval: a message shown for a file is not shown again while
// the file stays as it was, or the same box would come back every interval.
#pragma once
#include <map>
#include <set>
#include <string>

// A job file as it is now: its path without regard to letter case, its size
// and its time of last change. A file written anew has another state; one
// whose size and time cannot be read has its path alone.
std::string JobFileState(const std::string& jobPath);

class JobFileNotices {
public:
    // True the first time the message is noted for the job file as it is now.
    // A changed file starts afresh: every message is news again.
    bool NoteFirst(const std::string& jobPath, const std::string& message);
    // A conversion of the job file as it is now, to the target, ended in a
    // fault; Faulted is true for it until the file changes.
    void NoteFault(const std::string& jobPath, int target);
    bool Faulted(const std::string& jobPath, int target) const;

private:
    struct Noted {
        std::string State;
        std::set<std::string> Messages;
        std::set<int> FaultedTargets;
    };
    // The record of the job file, started afresh when the file has changed.
    Noted& Current(const std::string& jobPath);
    // By path, so that a file written anew replaces what its old state had.
    std::map<std::string, Noted> noted_;
};
