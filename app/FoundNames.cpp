/*
 * Picks a usable name for a directory entry by putting its long name, then its short alias,
 * through one character check.
 */
#include "app/FoundNames.h"
#include <string_view>

bool IsUsableFoundName(const std::string& name) {
    constexpr std::string_view forbidden = "\"*?<>|:/\\";
    if (name.empty()) return false;
    for (char c : name) {
        // The cast keeps bytes above 127, negative where char is signed, from counting as control
        // characters.
        if (static_cast<unsigned char>(c) < 32 || forbidden.find(c) != std::string_view::npos) return false;
    }
    return true;
}

bool UsableFoundName(const WIN32_FIND_DATAA& data, std::string& name) {
    for (const char* candidate : {data.cFileName, data.cAlternateFileName}) {
        if (IsUsableFoundName(candidate)) {
            name = candidate;
            return true;
        }
    }
    return false;
}
