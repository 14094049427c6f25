// The one seam through which the program shows modal windows. The system host
// shows the real windows; tests install their own host to record and answer.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <string>

class TModalHost {
public:
    virtual ~TModalHost() = default;
    // Shows a modal message box and returns the button pressed (IDOK, ...).
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // Shows the shell's folder browse dialog and returns the chosen item, to
    // be released with CoTaskMemFree, or nullptr when it was cancelled. A host
    // that shows no windows cancels.
    virtual PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOA& info);
};

class TSystemModalHost : public TModalHost {
public:
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOA& info) override;
};
