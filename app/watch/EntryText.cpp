/*
 * Joins a folder entry into one text and takes it apart again. SplitEntryText works on its own
 * copy, from which each TakeField cuts the front field, so the fields must be taken in the order
 * EntryText wrote them.
 */
#include "app/watch/EntryText.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

bool FlagFromText(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Text that does not start with a number gives 0 and so false, as does an empty field.
    return std::strtol(text.c_str(), nullptr, 10) != 0;
}

std::string TakeField(std::string& rest) {
    const size_t star = rest.find('*');
    std::string field = rest.substr(0, star);
    // With no star left the rest becomes empty, so "a*b" yields both texts and two false flags.
    rest = star == std::string::npos ? std::string() : rest.substr(star + 1);
    return field;
}

}  // namespace

std::string EntryText(const std::string& path, const std::string& styleSheet, bool kappel, bool velmark) {
    return path + "*" + styleSheet + "*" + (kappel ? "-1" : "0") + "*" + (velmark ? "-1" : "0");
}

void SplitEntryText(std::string entry, std::string& path, std::string& styleSheet, bool& kappel, bool& velmark) {
    path = TakeField(entry);
    styleSheet = TakeField(entry);
    kappel = FlagFromText(TakeField(entry));
    velmark = FlagFromText(entry);
}
