#include "convert/JobFileNotices.h"
#include <windows.h>
#include "platform/PathKey.h"

std::string JobFileState(const std::string& jobPath) {
    std::string state = PathKey(jobPath);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(jobPath.c_str(), GetFileExInfoStandard, &data)) {
        state += '|' + std::to_string(data.nFileSizeHigh) + ':' + std::to_string(data.nFileSizeLow) + '|' +
                 std::to_string(data.ftLastWriteTime.dwHighDateTime) + ':' +
                 std::to_string(data.ftLastWriteTime.dwLowDateTime);
    }
    return state;
}

bool JobFileNotices::NoteFirst(const std::string& jobPath, const std::string& message) {
    std::string state = JobFileState(jobPath);
    Noted& noted = noted_[PathKey(jobPath)];
    if (noted.State != state) {
        noted.State = std::move(state);
        noted.Messages.clear();
    }
    return noted.Messages.insert(message).second;
}
