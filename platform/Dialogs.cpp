#include "platform/Dialogs.h"
#include "platform/Application.h"

int TSystemModalHost::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return ::MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

PIDLIST_ABSOLUTE TModalHost::BrowseForFolder(BROWSEINFOA&) { return nullptr; }

PIDLIST_ABSOLUTE TSystemModalHost::BrowseForFolder(BROWSEINFOA& info) {
    // The shell's dialog needs COM on the calling thread. The initialisation
    // is balanced here, so a thread that had COM before keeps it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

namespace {

UINT IconFor(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return MB_ICONWARNING;
    case TMsgDlgType::mtError: return MB_ICONERROR;
    case TMsgDlgType::mtInformation: return MB_ICONINFORMATION;
    case TMsgDlgType::mtConfirmation: return MB_ICONQUESTION;
    case TMsgDlgType::mtCustom: break;
    }
    return 0;
}

const char* CaptionFor(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    case TMsgDlgType::mtCustom: break;
    }
    return nullptr;
}

}  // namespace

void MessageDlgOk(const std::string& text, TMsgDlgType type) {
    auto& app = Application();
    const char* caption = CaptionFor(type);
    app.ShowModalMessage(text, caption ? caption : app.Title, MB_OK | IconFor(type));
}

void ShowMessage(const std::string& text) {
    auto& app = Application();
    app.ShowModalMessage(text, app.Title, MB_OK);
}
