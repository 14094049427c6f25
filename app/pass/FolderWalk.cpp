#include "app/pass/FolderWalk.h"
#include <string_view>
#include "app/pass/FoundNames.h"
#include "convert/JobClaim.h"
#include "platform/Handles.h"

namespace {

bool EndsWithNoCase(std::wstring_view name, std::wstring_view suffix) {
    if (name.size() < suffix.size()) return false;
    name.remove_prefix(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        const wchar_t a = name[i], b = suffix[i];
        if ((a >= L'A' && a <= L'Z' ? a + 32 : a) != b) return false;
    }
    return true;
}

// Whether the directory search for "*" + extension would find this entry: it
// matches the long name, and also the short 8.3 alias that the file system
// may keep beside it.
bool MatchesExtension(std::wstring_view name, std::wstring_view alias, std::wstring_view extension) {
    return EndsWithNoCase(name, extension) || (!alias.empty() && EndsWithNoCase(alias, extension));
}

// The name the entry is taken by; false when it is left out. An entry the
// user's code page cannot name is noted with the folder's files, for the log.
bool TakeName(const WIN32_FIND_DATAW& data, ListedFolder* files, std::string& name) {
    const FoundName taken = TakeFoundName(data, CP_ACP, name);
    if (taken == FoundName::OutsideCodePage && files)
        files->Skipped.push_back({data.cFileName, SpellAsNearAsCan(data.cFileName, CP_ACP)});
    return taken == FoundName::Taken;
}

}  // namespace

bool SearchFolder(const std::string& folder, ListedFolder* files, std::vector<std::string>* subFolders,
                  TFileCalls* calls) {
    WIN32_FIND_DATAW data;
    UniqueFind find = FindFirstEntry(folder + "*", data, calls);
    if (!find) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
        if (calls) ++calls->Lookups;
        return DirectoryExists(folder);
    }
    do {
        const std::wstring_view found = data.cFileName, alias = data.cAlternateFileName;
        const DWORD attributes = data.dwFileAttributes;
        if (files) files->Names.Add(found, alias, attributes);
        std::string name;
        if (attributes & faDirectory) {
            // The program's own work folder holds no one's job files.
            if (IsWorkFolderName(data.cFileName)) {
                if (files) files->HasWorkFolder = true;
                continue;
            }
            if (!subFolders || (attributes & (faSysFile | faVolumeID))) continue;
            // A linked folder (symbolic link, junction, mount point) is not
            // walked into: a link to a folder above it makes a tree without end.
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (found == L"." || found == L"..") continue;
            if (TakeName(data, files, name)) subFolders->push_back(std::move(name));
        } else if (files && !(attributes & faVolumeID)) {
            const bool job = MatchesExtension(found, alias, L".job");
            if (!job && !MatchesExtension(found, alias, L".vmk")) continue;
            if (TakeName(data, files, name)) (job ? files->Jobs : files->Exports).push_back(std::move(name));
        }
    } while (FindNextFileW(find.get(), &data));
    return true;
}

bool AppendSubTrees(std::vector<ListedFolder>& list, const std::string& folder,
                    const std::vector<std::string>& subFolders, bool keepFiles, TFileCalls* calls,
                    const MayGoOn& mayGoOn) {
    const size_t first = list.size();
    std::vector<std::vector<std::string>> below(subFolders.size());
    for (size_t k = 0; k < subFolders.size(); ++k) {
        if (mayGoOn && !mayGoOn()) return false;
        ListedFolder entry;
        entry.Path = folder + subFolders[k] + "\\";
        SearchFolder(entry.Path, keepFiles ? &entry : nullptr, &below[k], calls);
        list.push_back(std::move(entry));
    }
    for (size_t k = 0; k < subFolders.size(); ++k) {
        const std::string path = list[first + k].Path;
        if (!AppendSubTrees(list, path, below[k], keepFiles, calls, mayGoOn)) return false;
    }
    return true;
}

void CollectSubFolders(const std::string& folder, std::vector<std::string>& list) {
    std::vector<std::string> subFolders;
    SearchFolder(folder, nullptr, &subFolders);
    std::vector<ListedFolder> tree;
    AppendSubTrees(tree, folder, subFolders, false);
    for (auto& entry : tree) list.push_back(std::move(entry.Path));
}
