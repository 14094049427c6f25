// A path as the file system compares names, without regard to letter case:
// two paths name one file when their keys are equal.
#pragma once
#include <windows.h>
#include <string>

inline std::string PathKey(std::string path) {
    if (!path.empty()) CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
    return path;
}
