/*
 * Remembers left outputs by path key together with their file state, and compares that state with
 * the present one before deleting a file.
 */
#include "app/LeftOutputs.h"
#include <windows.h>
#include "convert/JobFileNotices.h"
#include "platform/PathKey.h"

void TLeftOutputs::Note(const std::string& path) { noted_[PathKey(path)] = JobFileState(path); }

TLeftOutputs::State TLeftOutputs::Retry(const std::string& path) {
    if (noted_.empty()) return State::None;
    const std::string key = PathKey(path);
    const auto found = noted_.find(key);
    if (found == noted_.end()) return State::None;
    // A state of the path alone: no file whose size and time can be read.
    const std::string state = JobFileState(path);
    const bool present = state != key;
    // The path now holds another file than the noted one, so only the entry goes and the file
    // stays.
    if (present && state != found->second) {
        noted_.erase(found);
        return State::None;
    }
    // The entry outlives a failed deletion, so a later call tries again.
    if (present && !DeleteFileA(path.c_str())) return State::Stays;
    noted_.erase(found);
    return State::Removed;
}

bool TLeftOutputs::Holds(const std::string& path) const { return !noted_.empty() && noted_.count(PathKey(path)); }
