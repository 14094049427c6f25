/*
 * Drives the real program from outside: starts it, finds its windows by process id and caption,
 * and closes it through its tray form. Both forms share a caption, so OwnsTrayIcon decides which
 * is the tray form, and ConfigurationWindow takes the other. End and the window searches need a
 * program that has started.
 */
#include "RunningProgram.h"
#include <shellapi.h>
#include "support/TestSupport.h"

namespace {

struct WindowSearch {
    DWORD id;
    const char* caption;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->id) return TRUE;
    // A null caption selects by visibility instead, which is how ShownWindows uses this callback;
    // hidden windows are found only by caption.
    if (!search->caption) {
        if (IsWindowVisible(window)) search->found.push_back(window);
        return TRUE;
    }
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    if (std::string(text) == search->caption) search->found.push_back(window);
    return TRUE;
}

}  // namespace

std::string ProgramPath() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    path = path.substr(0, path.find_last_of('\\'));  // tests\app
    return path + "\\..\\..\\Halvorn.exe";
}

bool OwnsTrayIcon(HWND window) {
    NOTIFYICONDATAA probe{};
    probe.cbSize = NOTIFYICONDATAA_V1_SIZE;
    probe.hWnd = window;
    probe.uFlags = NIF_TIP;
    lstrcpyA(probe.szTip, "Halvorn");
    return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
}

RunningProgram::RunningProgram(const std::string& arguments) {
    std::string commandLine = "\"";
    commandLine += ProgramPath();
    commandLine += "\" ";
    commandLine += arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        process_.reset(info.hProcess);
        CloseHandle(info.hThread);
        id_ = info.dwProcessId;
    }
}

RunningProgram::~RunningProgram() {
    // Evaluated left to right: End is tried only on a process that still runs, and termination
    // follows only when End reports failure.
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT && !End())
        TerminateProcess(process_.get(), 1);
}

std::vector<HWND> RunningProgram::Windows(const char* caption) const {
    WindowSearch search{id_, caption, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> RunningProgram::ShownWindows() const { return Windows(nullptr); }

HWND RunningProgram::TrayWindow() const {
    for (HWND window : Windows("Halvorn"))
        if (OwnsTrayIcon(window)) return window;
    return nullptr;
}

// Needs the tray icon to be present; otherwise tray is null and the tray form itself could be
// returned.
HWND RunningProgram::ConfigurationWindow() const {
    HWND tray = TrayWindow();
    for (HWND window : Windows("Halvorn"))
        if (window != tray) return window;
    return nullptr;
}

void RunningProgram::WaitForMessageLoop(HWND window) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, WaitBound(10000), &result);
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, WaitBound(10000), &result);
}

// Posts the close without waiting for its handling, then polls the process. Without a tray window
// nothing is posted, and the result is true only if the program ends by itself in time.
bool RunningProgram::End() {
    if (HWND tray = TrayWindow()) PostMessageA(tray, WM_CLOSE, 0, 0);
    return WaitUntil([&] { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }, 20000);
}
