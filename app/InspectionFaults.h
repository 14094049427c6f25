// Job files whose inspection by a converter library ended in a fault. Such a
// file is tried again on every pass (it may be mended or replaced), but its
// fault is shown only once, not on every pass.
#pragma once
#include <set>
#include <string>

class TInspectionFaults {
public:
    // True the first time the job file, as it is now (its size and time of
    // last change), is noted; a file written anew counts as a new file.
    bool NoteFirst(const std::string& jobPath);

private:
    std::set<std::string> noted_;
};
