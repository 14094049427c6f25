/*
 * Joins a job file's path key, size and last write time into one string and lets a set tell
 * whether that string is new.
 */
#include "app/InspectionFaults.h"
#include <windows.h>
#include "platform/PathKey.h"

bool TInspectionFaults::NoteFirst(const std::string& jobPath) {
    std::string key = PathKey(jobPath);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file whose attributes cannot be read is noted by its path key alone.
    if (GetFileAttributesExA(jobPath.c_str(), GetFileExInfoStandard, &data)) {
        key += '|' + std::to_string(data.nFileSizeHigh) + ':' + std::to_string(data.nFileSizeLow) + '|' +
               std::to_string(data.ftLastWriteTime.dwHighDateTime) + ':' +
               std::to_string(data.ftLastWriteTime.dwLowDateTime);
    }
    return noted_.insert(std::move(key)).second;
}
