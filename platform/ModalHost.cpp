#include "platform/ModalHost.h"
#include <shellapi.h>

namespace {

// COM on the calling thread for as long as the guard lives. Only an
// initialisation that succeeded is balanced, so a thread that had COM before
// keeps it.
class ComApartment {
public:
    ComApartment() noexcept : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

}  // namespace

PIDLIST_ABSOLUTE TModalHost::BrowseForFolder(BROWSEINFOA&) { return nullptr; }

void TModalHost::ShowInExplorer(const std::string&, const std::string&) {}

int TSystemModalHost::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return ::MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

PIDLIST_ABSOLUTE TSystemModalHost::BrowseForFolder(BROWSEINFOA& info) {
    // The shell's dialog needs COM on the calling thread.
    const ComApartment com;
    return SHBrowseForFolderA(&info);
}

void TSystemModalHost::ShowInExplorer(const std::string& folder, const std::string& file) {
    if (file.empty()) {
        // A folder's own action opens it in Explorer.
        ShellExecuteA(nullptr, "open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    // Explorer's own switch selects a file in its folder's window; the
    // program is the one in the system's folder, not one the search path
    // happens to find first.
    char windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::string explorer = std::string(windows) + "\\explorer.exe";
    const std::string parameters = "/select,\"" + folder + file + "\"";
    ShellExecuteA(nullptr, "open", explorer.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}
