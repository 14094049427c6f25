#include "platform/LibrarySearch.h"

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
    if (module || error != ERROR_MOD_NOT_FOUND || !SetDefaultDllDirectoriesOfSystem()) return module;
    // The library itself missing is no missing dependency.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return module;
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    error = module ? ERROR_SUCCESS : GetLastError();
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
