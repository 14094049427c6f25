#include "platform/ModalHost.h"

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

int TSystemModalHost::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return ::MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

PIDLIST_ABSOLUTE TSystemModalHost::BrowseForFolder(BROWSEINFOA& info) {
    // The shell's dialog needs COM on the calling thread.
    const ComApartment com;
    return SHBrowseForFolderA(&info);
}
