// The one seam through which the program shows modal windows. The system host
// shows the real windows; tests install their own host to record and answer.
#pragma once
#include <windows.h>
#include <string>

class TModalHost {
public:
    virtual ~TModalHost() = default;
    // Shows a modal message box and returns the button pressed (IDOK, ...).
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
};

class TSystemModalHost : public TModalHost {
public:
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
};
