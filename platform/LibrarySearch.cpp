#include "platform/LibrarySearch.h"
#include <algorithm>
#include <cctype>
#include <set>
#include <vector>
#include "platform/ImportedLibraries.h"

namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Present where the loader knows the LOAD_LIBRARY_SEARCH flags (Windows 8 and
// later, Windows 7 with its loader update).
SetDefaultDllDirectoriesFunction SetDefaultDllDirectoriesOfSystem() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return nullptr;
    return reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
}

std::string SystemFolder() {
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder given from a drive's root or a share: a relative one names a
// folder below the current one.
bool IsFullFolder(const std::string& folder) {
    const bool drive = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                       folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
    return drive || folder.rfind("\\\\", 0) == 0;
}

// Where the classic order looks after a library's own folder and the
// system's: the Windows folder, then each folder on PATH in turn; never the
// current folder, nor an entry of PATH that names a folder by way of it.
std::vector<std::string> ClassicFolders() {
    std::vector<std::string> folders;
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folders.push_back(std::string(windows, length) + "\\");
    const DWORD size = GetEnvironmentVariableA("PATH", nullptr, 0);
    std::string path(size, '\0');
    if (size == 0 || GetEnvironmentVariableA("PATH", path.data(), size) >= size) return folders;
    path.resize(size - 1);
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(';', start), path.size());
        std::string folder = path.substr(start, end - start);
        start = end + 1;
        folder.erase(std::remove(folder.begin(), folder.end(), '"'), folder.end());
        while (!folder.empty() && folder.back() == ' ') folder.pop_back();
        if (!IsFullFolder(folder)) continue;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        folders.push_back(std::move(folder));
    }
    return folders;
}

bool IsApiSet(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.rfind("api-ms-", 0) == 0 || name.rfind("ext-ms-", 0) == 0;
}

// A library's dependencies nests no deeper than this in any real install.
constexpr int kDeepestDependency = 8;

// Loads the libraries that the library at path needs and that only the
// classic folders hold, each after what it needs in turn. A library found in
// its importer's own folder is looked into too; one the system holds is the
// system's business.
void PreloadClassicDependencies(const std::string& path, const std::vector<std::string>& classic,
                                std::set<std::string>& seen, std::vector<UniqueModule>& held, int depth) {
    if (depth > kDeepestDependency) return;
    const std::string own = FolderOf(path), system = SystemFolder() + "\\";
    for (const std::string& name : ImportedLibraries(path)) {
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!seen.insert(key).second || IsApiSet(name) || GetModuleHandleA(name.c_str())) continue;
        if (IsFile(own + name)) {
            PreloadClassicDependencies(own + name, classic, seen, held, depth + 1);
            continue;
        }
        if (IsFile(system + name)) continue;
        for (const std::string& folder : classic) {
            if (!IsFile(folder + name)) continue;
            PreloadClassicDependencies(folder + name, classic, seen, held, depth + 1);
            UniqueModule library(LoadLibraryExA((folder + name).c_str(), nullptr, OwnFolderLoadFlags()));
            if (library) held.push_back(std::move(library));
            break;
        }
    }
}

}  // namespace

bool RestrictLibrarySearch() {
    const SetDefaultDllDirectoriesFunction setDefault = SetDefaultDllDirectoriesOfSystem();
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) return true;
    SetDllDirectoryA("");
    return false;
}

DWORD OwnFolderLoadFlags() {
    // The older flag still searches the current folder and PATH after the
    // library's own folder; the newer flags search only the folders asked for.
    if (SetDefaultDllDirectoriesOfSystem()) return LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    return LOAD_WITH_ALTERED_SEARCH_PATH;
}

HMODULE LoadLibraryFromItsFolder(const std::string& path, DWORD& error) {
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, OwnFolderLoadFlags());
    error = module ? ERROR_SUCCESS : GetLastError();
    // The loader does not say which library is missing: the library itself
    // missing is no missing dependency.
    if (module || error != ERROR_MOD_NOT_FOUND || !SetDefaultDllDirectoriesOfSystem() || !IsFile(path)) return module;
    // The restricted search is the whole process's, for this load too, whatever
    // its flags: what the classic order would find further on is loaded
    // first, by its full path, and the loader takes it by its name then.
    std::vector<UniqueModule> held;
    std::set<std::string> seen;
    PreloadClassicDependencies(path, ClassicFolders(), seen, held, 0);
    if (held.empty()) return module;
    module = LoadLibraryExA(path.c_str(), nullptr, OwnFolderLoadFlags());
    error = module ? ERROR_SUCCESS : GetLastError();
    // The library holds what it took; the rest goes again.
    return module;
}

UniqueModule LoadSystemLibrary(const std::string& fileName) {
    UniqueModule library(LoadLibraryExA(fileName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (library) return library;
    // A loader without the search flags refuses it: the library's full path in
    // the system folder names the same file, and nothing else.
    const std::string folder = SystemFolder();
    if (folder.empty()) return library;
    const std::string path = folder + "\\" + fileName;
    library.reset(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    return library;
}
