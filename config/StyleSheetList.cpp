/*
 * Lists the style sheets of one folder by bare name and tests whether a name belongs to it, both
 * from the same pair of extensions. The folder must end with a separator, because patterns and
 * file names are joined straight onto it.
 */
#include "config/StyleSheetList.h"
#include <algorithm>
#include "config/Settings.h"
#include "platform/Files.h"

namespace {
const char* const kStyleSheetExtensions[] = {".xsl", ".xslt"};
}

std::vector<std::string> StyleSheetChoices(const std::string& folder) {
    std::vector<std::string> choices{settings::kNoStyleSheet};
    // An empty folder would make the search look in the current folder,
    // which holds nothing the report generator would apply.
    if (folder.empty()) return choices;
    for (const char* extension : kStyleSheetExtensions) {
        ForEachFile(folder + "*" + extension, faAnyFile, [&](const TSearchRec& found) {
            if (found.Attr & (faDirectory | faVolumeID)) return;
            std::string name = ChangeFileExt(found.Name, "");
            // Two files can give one name: plain.xsl and plain.xslt both become plain, which is
            // offered once.
            if (std::find(choices.begin(), choices.end(), name) == choices.end()) choices.push_back(std::move(name));
        });
    }
    return choices;
}

bool IsKnownStyleSheet(const std::string& folder, const std::string& name) {
    // Tested before the folder, so that "<None>" stays valid when there is no folder.
    if (name == settings::kNoStyleSheet) return true;
    if (folder.empty()) return false;
    return std::any_of(std::begin(kStyleSheetExtensions), std::end(kStyleSheetExtensions),
                       [&](const char* extension) { return FileExists(folder + name + extension); });
}
