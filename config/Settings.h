// Layout of the settings key in the current user's hive.
#pragma once
#include <string>

namespace settings {
inline constexpr char kKey[] = "\\Software\\Orvane\\Halvorn";
inline constexpr char kInterval[] = "FolderCheckIntervalInSeconds";
inline constexpr char kProcessSubFolders[] = "ProcessSubFolderFiles";
inline constexpr char kPath[] = "Path";
inline constexpr char kConvertToKappel[] = "ConvertToKappel";
inline constexpr char kConvertToVelmark[] = "ConvertToVelmark";
inline constexpr char kStyleSheet[] = "StyleSheet";
inline constexpr char kNoStyleSheet[] = "<None>";
inline constexpr int kDefaultIntervalSeconds = 30;
inline constexpr bool kDefaultProcessSubFolders = false;
}  // namespace settings

// One watched folder, as one sub-key of the settings key stores it.
struct FolderEntry {
    std::string Path;
    std::string StyleSheet;  // a name, "<None>" or empty; the last two mean none
    bool MakeKappel = false;
    bool MakeVelmark = false;
};

// True when the style sheet field names a style sheet to apply. A name with
// a separator or ".." would take the style sheet from elsewhere and put the
// reports outside the watched folder: it names none.
inline bool IsStyleSheetChosen(const std::string& styleSheet) {
    return !styleSheet.empty() && styleSheet != settings::kNoStyleSheet &&
           styleSheet.find_first_of("\\/") == std::string::npos && styleSheet.find("..") == std::string::npos;
}
