// The real Halvorn.exe, started from the build as a user would start it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "platform/Handles.h"

// The built Halvorn.exe, found from the test program's own place.
std::string ProgramPath();

// True while the notification area holds the icon this window added (id 0):
// modifying an icon that is not there fails.
bool OwnsTrayIcon(HWND window);

class RunningProgram {
public:
    explicit RunningProgram(const std::string& arguments = "");
    // Ends the program, closing it as the system would, if it still runs.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    HANDLE Process() const { return process_.get(); }

    // The program's top-level windows with this caption.
    std::vector<HWND> Windows(const char* caption) const;
    // The program's visible top-level windows, whatever their caption.
    std::vector<HWND> ShownWindows() const;
    // The tray form: the window of the program that owns the notification icon.
    HWND TrayWindow() const;
    HWND ConfigurationWindow() const;
    // Returns once the program's message loop has handled a message of ours,
    // so everything it did before entering the loop is done.
    void WaitForMessageLoop(HWND window) const;
    // Closes the tray form, the main form; true when the program then ended.
    bool End();

private:
    UniqueKernelHandle process_;
    DWORD id_ = 0;
};
