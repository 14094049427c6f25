// The answers that one directory search of a folder gives to the existence
// tests of a pass: whether a file of a given name lies in the folder, as the
// file system's own look-up of that name would answer, without asking it.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "app/pass/NameIndex.h"
#include "platform/Files.h"

class FolderListing {
public:
    // Takes one entry of the folder's wide search, "." and ".." included.
    void Add(const WIN32_FIND_DATAW& entry) { Add(entry.cFileName, entry.cAlternateFileName, entry.dwFileAttributes); }
    // The same for an entry's long name, short alias (empty when it has
    // none) and attributes.
    void Add(std::wstring_view name, std::wstring_view alias, DWORD attributes);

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
    struct Alias {
        uint32_t Offset;  // in aliasNames_
        uint32_t Length;
        int Listed;
        DWORD Attributes;
    };
    static void AddName(NameIndex& index, const std::string& key, int listed, DWORD attributes);
    // The short aliases, indexed the first time a name needs them.
    NameIndex& Aliases();

    // Long names by key: the name folded as the file system folds names.
    NameIndex names_;
    // The aliases as listed, one after the other.
    std::wstring aliasNames_;
    std::vector<Alias> aliases_;
    NameIndex aliasIndex_;
    bool aliasesIndexed_ = false;
    // A listed name that could not be folded: a name not found may still be
    // one of those.
    bool namesUnsure_ = false;
    int listed_ = 0;
    // The key in the making, kept for its room.
    std::string key_;
};
