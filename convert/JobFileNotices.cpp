/*
 * Keeps one record for each job file, filed under its PathKey, and compares the state stored there
 * with the state on disk. NoteFirst and NoteFault both reach the record through Current, which
 * empties it once the states differ, while Faulted reads without changing anything.
 */
#include "convert/JobFileNotices.h"
#include <windows.h>
#include "platform/PathKey.h"

std::string JobFileState(const std::string& jobPath) {
    std::string state = PathKey(jobPath);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(jobPath.c_str(), GetFileExInfoStandard, &data)) {
        // A file of 1234 bytes adds "|0:1234|" and then the two halves of its write time.
        state += '|' + std::to_string(data.nFileSizeHigh) + ':' + std::to_string(data.nFileSizeLow) + '|' +
                 std::to_string(data.ftLastWriteTime.dwHighDateTime) + ':' +
                 std::to_string(data.ftLastWriteTime.dwLowDateTime);
    }
    return state;
}

JobFileNotices::Noted& JobFileNotices::Current(const std::string& jobPath) {
    std::string state = JobFileState(jobPath);
    Noted& noted = noted_[PathKey(jobPath)];
    // A record just made by the lookup above has empty sets, so a new file and a changed one end
    // up alike.
    if (noted.State != state) noted = Noted{std::move(state), {}, {}};
    return noted;
}

bool JobFileNotices::NoteFirst(const std::string& jobPath, const std::string& message) {
    return Current(jobPath).Messages.insert(message).second;
}

void JobFileNotices::NoteFault(const std::string& jobPath, int target) { Current(jobPath).FaultedTargets.insert(target); }

bool JobFileNotices::Faulted(const std::string& jobPath, int target) const {
    // Only a file that faulted costs a look at the disk.
    const auto found = noted_.find(PathKey(jobPath));
    return found != noted_.end() && found->second.FaultedTargets.count(target) &&
           found->second.State == JobFileState(jobPath);
}
