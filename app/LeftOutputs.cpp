#include "app/LeftOutputs.h"
#include <windows.h>
#include "platform/PathKey.h"

namespace {

// The file's size and time of last change; false when there is no such file.
bool FileStamp(const std::string& path, std::string& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    stamp = std::to_string(data.nFileSizeHigh) + ':' + std::to_string(data.nFileSizeLow) + '|' +
            std::to_string(data.ftLastWriteTime.dwHighDateTime) + ':' +
            std::to_string(data.ftLastWriteTime.dwLowDateTime);
    return true;
}

}  // namespace

void TLeftOutputs::Note(const std::string& path) {
    std::string stamp;
    if (FileStamp(path, stamp)) noted_[PathKey(path)] = stamp;
}

TLeftOutputs::State TLeftOutputs::Retry(const std::string& path) {
    if (noted_.empty()) return State::None;
    const auto found = noted_.find(PathKey(path));
    if (found == noted_.end()) return State::None;
    std::string stamp;
    const bool present = FileStamp(path, stamp);
    if (present && stamp != found->second) {
        noted_.erase(found);
        return State::None;
    }
    if (present && !DeleteFileA(path.c_str())) return State::Stays;
    noted_.erase(found);
    return State::Removed;
}

bool TLeftOutputs::Holds(const std::string& path) const { return !noted_.empty() && noted_.count(PathKey(path)); }
