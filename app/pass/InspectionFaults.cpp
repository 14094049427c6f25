#include "app/pass/InspectionFaults.h"
#include "convert/JobFileNotices.h"
#include "platform/PathKey.h"

bool TInspectionFaults::NoteFirst(const std::string& jobPath) {
    std::string state = JobFileState(jobPath);
    std::string& noted = noted_[PathKey(jobPath)];
    if (noted == state) return false;
    noted = std::move(state);
    return true;
}

bool TInspectionFaults::Unchanged(const std::string& jobPath) const {
    // Only a file that faulted costs a look at the disk.
    const auto found = noted_.find(PathKey(jobPath));
    return found != noted_.end() && found->second == JobFileState(jobPath);
}
