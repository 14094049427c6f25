// The one seam through which the program shows modal windows, and the
// system's own windows it opens for the user (Explorer). The system host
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
    // Opens an Explorer window on the folder with the named file in it
    // selected, or on the folder alone when file is empty; the folder ends
    // with a separator. A host that shows no windows opens nothing.
    virtual void ShowInExplorer(const std::string& folder, const std::string& file);
};

class TSystemModalHost : public TModalHost {
public:
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOA& info) override;
    void ShowInExplorer(const std::string& folder, const std::string& file) override;
};
