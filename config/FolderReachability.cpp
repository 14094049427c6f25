// A folder entry whose folder cannot be reached (it is missing, or its drive
// or share is gone) shows in grey, and its tip says why. Only the table shows
// it: the stored settings stay as they are, and the folder is watched again
// as soon as it is back.
#include "config/DefineFolders.h"
#include "platform/Files.h"

namespace {
constexpr char kUnreachableTip[] = " (cannot be reached)";
}

void TDefineFoldersForm::ShowFolderReachability(int row) {
    const std::string& folder = StringGrid.Cells(colFolder, row);
    const bool unreachable = !folder.empty() && !DirectoryExists(folder);
    StringGrid.SetCellGreyed(colFolder, row, unreachable);
    StringGrid.SetCellTip(colFolder, row, unreachable ? folder + kUnreachableTip : std::string());
}

void TDefineFoldersForm::ShowFoldersReachability() {
    for (int row = 1; row < kTableRows; ++row) ShowFolderReachability(row);
}
