// The walk of a watched folder: one search of each folder for its job files,
// Velmark exports and sub-folders, and the tree of sub-folders below it.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "app/pass/FolderListing.h"
#include "platform/Files.h"

// An entry left out because the user's code page cannot spell its name.
struct SkippedName {
    std::wstring Name;
    std::string Spelt;  // as near as the code page can
};

// One folder of the folder list with the files found in it.
struct ListedFolder {
    std::string Path;                  // ends with "\"
    std::vector<std::string> Jobs;     // bare names, in search order
    std::vector<std::string> Exports;  // bare names, in search order
    std::vector<SkippedName> Skipped;  // job files, exports and sub-folders left out
    FolderListing Names;               // every entry, for the existence tests
    bool HasWorkFolder = false;        // claims, or what an abrupt end left half-made
};

// Searches a folder once for what the separate searches would give: its job
// files and Velmark exports (entries of every attribute that are neither
// directories nor volume labels) when files is given, and its sub-folders
// (directories without the system or volume attribute, but "." and "..").
// A folder that does not exist or cannot be searched yields nothing; false
// then. A folder that holds nothing at all, not even "." and ".." (the root
// of an empty drive), is searched, with nothing found: only that answer asks
// the file system once more whether the folder is there. The search is the
// wide one: the 8-bit search would give a look-alike for each character the
// user's code page lacks, the name of another file or of none.
bool SearchFolder(const std::string& folder, ListedFolder* files, std::vector<std::string>* subFolders,
                  TFileCalls* calls = nullptr);

// Asked between two searches of a walk: false ends the walk there.
using MayGoOn = std::function<bool()>;

// Appends the subtrees of a folder whose sub-folder names are known: first
// all of them, then the subtree of each in turn. Every folder is searched
// once; its files are kept when keepFiles is set. False when mayGoOn ended
// the walk before it was whole.
bool AppendSubTrees(std::vector<ListedFolder>& list, const std::string& folder,
                    const std::vector<std::string>& subFolders, bool keepFiles, TFileCalls* calls = nullptr,
                    const MayGoOn& mayGoOn = nullptr);

// Appends every folder below a folder (which ends with a separator) to the
// list, each with a separator at its end: first the folder's own sub-folders,
// then the subtree of each in turn.
void CollectSubFolders(const std::string& folder, std::vector<std::string>& list);
