// The name under which folder processing takes a directory entry that the
// wide directory search found. The rest of the program names files in the
// user's code page, so a name is taken only when that code page spells it
// exactly: a look-alike (an "L" for an "Ł") names another file or none.
#pragma once
#include <windows.h>
#include <set>
#include <string>
#include <string_view>

// The name in the code page (CP_ACP for the user's), character for
// character; false when the code page lacks any of its characters.
bool SpellExactly(std::wstring_view name, UINT codePage, std::string& spelt);
// The name as near as the code page can spell it, with look-alikes and
// default characters for what it lacks: for telling the user which file is
// meant.
std::string SpellAsNearAsCan(std::wstring_view name, UINT codePage);

// True when a found name can be used as it stands: file servers and Unix
// file systems allow characters no Windows name may hold (" * ? < > | : / \,
// control characters). Such a name cannot be opened, and on a command line
// it would bring arguments of its own.
bool IsUsableFoundName(std::wstring_view name);

enum class FoundName {
    Taken,            // by its long name or its short alias
    Unusable,         // neither name can be opened
    OutsideCodePage,  // a usable long name the code page cannot spell, and no alias
};

// The entry's long name when usable and spelt exactly, else its short 8.3
// alias when the file system keeps one that is.
FoundName TakeFoundName(const WIN32_FIND_DATAW& data, UINT codePage, std::string& name);

// The names left out for the code page that the user has been told of, by
// folder: each is told once, not on every pass.
class TSkippedNames {
public:
    bool Told(const std::string& folder, std::wstring_view name) const;
    void NoteTold(const std::string& folder, std::wstring_view name);

private:
    static std::string Key(const std::string& folder, std::wstring_view name);
    std::set<std::string> told_;
};
