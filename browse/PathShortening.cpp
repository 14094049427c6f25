/*
 * Splits a path at its separators and rebuilds it with the middle left out, measuring lengths in
 * bytes; only the splitting needs the code page, as joining works on whole parts.
 */
#include "browse/PathShortening.h"

namespace {

// Where the separator next occurs at or after start, stepping over whole
// double-byte characters; npos when it does not.
std::size_t FindSeparator(const std::string& text, const std::string& separator, std::size_t start, UINT codePage) {
    std::size_t i = start;
    while (i < text.size()) {
        if (text.compare(i, separator.size(), separator) == 0) return i;
        // In code page 932, for one, a trail byte can equal the backslash, so both bytes of a pair
        // are stepped over. A lead byte that ends the text counts as one.
        const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) != FALSE;
        i += (lead && i + 1 < text.size()) ? 2 : 1;
    }
    return std::string::npos;
}

}  // namespace

int SplitPath(const std::string& text, const std::string& separator, std::vector<std::string>& parts,
              UINT codePage) {
    parts.clear();
    if (codePage == CP_ACP) codePage = GetACP();
    std::size_t start = 0;
    // An empty separator would match at every position without moving start, and the loop would
    // never end; the whole text becomes the single part instead.
    if (!separator.empty()) {
        for (std::size_t found; (found = FindSeparator(text, separator, start, codePage)) != std::string::npos;) {
            parts.push_back(text.substr(start, found - start));
            start = found + separator.size();
        }
    }
    parts.push_back(text.substr(start));
    return static_cast<int>(parts.size());
}

std::string JoinPath(const std::vector<std::string>& parts, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

std::string ShortenPath(const std::string& path, const std::string& separator, const std::string& ellipsis,
                        std::size_t limit, UINT codePage) {
    if (path.size() <= limit) return path;
    std::vector<std::string> parts;
    if (SplitPath(path, separator, parts, codePage) < 3) return path;
    parts[1] = ellipsis;
    std::string shortened = JoinPath(parts, separator);
    // With limit 12 and "...", "C:\aa\bb\cc\d.txt" becomes "C:\...\bb\cc\d.txt" (18), then 15
    // without bb, then "C:\...\d.txt" (12).
    while (shortened.size() > limit && parts.size() > 3) {
        parts.erase(parts.begin() + 2);
        shortened = JoinPath(parts, separator);
    }
    return shortened;
}
