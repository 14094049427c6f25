// The answers that one directory search of a folder gives to the existence
// tests of a pass: whether a file of a given name lies in the folder, as the
// file system's own look-up of that name would answer, without asking it.
#pragma once
#include <windows.h>
#include <string>
#include <unordered_map>
#include <vector>
#include "platform/Files.h"

class FolderListing {
public:
    // Takes one entry of the folder's wide search, "." and ".." included.
    void Add(const WIN32_FIND_DATAW& entry);

    // True only for an existing file (a directory does not count), as
    // FileExists(folder + name) would answer at the time of the search, and
    // also where the path is too long for that look-up. Where the search
    // cannot answer for certain it asks the file system for this one name,
    // counted in calls.
    bool FileExists(const std::string& folder, const std::string& name, TFileCalls* calls);

    // The pass has made, or tried to make, a file of this name since the
    // search: from now on the file system answers for it.
    void Forget(const std::string& name);

    // True when the name is no listed entry's own name but the short alias of
    // one: the file system takes the name for that entry, so a file made
    // under it would be that entry. Only a name with a "~" can be one.
    bool IsAnotherEntrysAlias(const std::string& name);

private:
    struct Entry {
        int Listed = -1;    // which entry of the search gave the name
        int Matches = 0;    // listed names that fold to this key
        bool Directory = false;
        bool Sure = true;   // false: the file system answers for it
    };
    using Index = std::unordered_map<std::string, Entry>;
    struct Alias {
        std::wstring Name;
        int Listed;
        DWORD Attributes;
    };
    static void AddName(Index& index, const std::string& key, int listed, DWORD attributes);
    // The short aliases, indexed the first time a name needs them.
    const Index& Aliases();

    // Long names by key: the name folded as the file system folds names.
    Index names_;
    std::vector<Alias> aliases_;
    Index aliasIndex_;
    bool aliasesIndexed_ = false;
    // A listed name that could not be folded: a name not found may still be
    // one of those.
    bool namesUnsure_ = false;
    int listed_ = 0;
};
