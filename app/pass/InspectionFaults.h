// Job files whose inspection by a converter library ended in a fault. Such a
// file is not inspected again while it stays as it was: each inspection would
// run the faulting library code once more. Its fault is shown once. A file
// written anew (mended or replaced) is a new file and is tried again.
#pragma once
#include <map>
#include <string>

class TInspectionFaults {
public:
    // Notes the job file as it is now (its size and time of last change);
    // true when it was not noted so before.
    bool NoteFirst(const std::string& jobPath);
    // True while the job file is as it was when its inspection faulted.
    bool Unchanged(const std::string& jobPath) const;

private:
    // The faulted state of each file, by path key.
    std::map<std::string, std::string> noted_;
};
