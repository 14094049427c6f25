// A folder entry whose folder cannot be reached (it is missing, or its drive
// or share is gone) shows in grey, and its tip says why. Only the table shows
// it: the stored settings stay as they are, and the folder is watched again
// as soon as it is back. The look-ups run beside the window, which answers
// meanwhile: a row looks as one that can be reached until its answer comes.
#include "config/DefineFolders.h"

namespace {
constexpr char kUnreachableTip[] = " (cannot be reached)";
}

void TDefineFoldersForm::MarkFolderReachability(int row, bool reachable) {
    StringGrid.SetCellGreyed(colFolder, row, !reachable);
    const std::string tip = reachable ? std::string() : StringGrid.Cells(colFolder, row) + kUnreachableTip;
    StringGrid.SetCellTip(colFolder, row, tip);
}

void TDefineFoldersForm::ShowFolderReachability(int row) {
    MarkFolderReachability(row, true);
    const std::string& folder = StringGrid.Cells(colFolder, row);
    if (!folder.empty()) FolderLookups.Ask(folder);
}

void TDefineFoldersForm::ShowFoldersReachability() {
    FolderLookups.NewRound();
    for (int row = 1; row < kTableRows; ++row) ShowFolderReachability(row);
}

void TDefineFoldersForm::FoldersReached() {
    for (const TFolderLookups::Answer& answer : FolderLookups.TakeAnswers())
        for (int row = 1; row < kTableRows; ++row)
            if (StringGrid.Cells(colFolder, row) == answer.Folder) MarkFolderReachability(row, answer.Reachable);
}
