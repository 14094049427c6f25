#include "support/DisplayDpi.h"
#include <cstdio>
#include "platform/Handles.h"
#include "support/TestSupport.h"

namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kLogPixels[] = "LogPixels";
// How long the copy may run: a test program that takes longer hangs.
constexpr DWORD kCopyBound = 300000;

// Sets the display's DPI for the processes started from now on and puts the
// value that was there back (or removes it) when it goes.
class ScopedDisplayDpi {
public:
    explicit ScopedDisplayDpi(UINT dpi) {
        had_ = RegDwordValue(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, previous_);
        SetRegDword(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, dpi);
    }
    ~ScopedDisplayDpi() {
        if (had_)
            SetRegDword(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, previous_);
        else
            DeleteRegValue(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
    }
    ScopedDisplayDpi(const ScopedDisplayDpi&) = delete;
    ScopedDisplayDpi& operator=(const ScopedDisplayDpi&) = delete;

private:
    bool had_ = false;
    DWORD previous_ = 0;
};

std::string ThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

}  // namespace

UINT DisplayDpi() {
    static const UINT dpi = [] {
        DWORD value = 0;
        return RegDwordValue(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, value) && value > 0 ? value : 96u;
    }();
    return dpi;
}

int AtDisplayDpi(int designPixels) { return MulDiv(designPixels, static_cast<int>(DisplayDpi()), 96); }

int RunTestsAtDisplayDpi(UINT dpi, const std::string& filter) {
    ScopedDisplayDpi display(dpi);
    // Wine gives each monitor the DPI its desktop's process started with: the
    // copy runs on a desktop of its own, whose process starts at this DPI.
    std::string desktop = "HalvornDpi";
    desktop += std::to_string(dpi);
    // As large as the display; a desktop without a size shares the display's
    // monitors, and their DPI, with the first desktop.
    std::string size = std::to_string(GetSystemMetrics(SM_CXSCREEN));
    size += "x";
    size += std::to_string(GetSystemMetrics(SM_CYSCREEN));
    SetRegString(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", desktop, size);

    std::string commandLine = "\"";
    commandLine += ThisProgram();
    commandLine += "\" --gtest_color=no \"--gtest_filter=";
    commandLine += filter;
    commandLine += "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.lpDesktop = desktop.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // What this program printed so far goes out before the copy's output.
    fflush(stdout);
    fflush(stderr);
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return -1;
    UniqueKernelHandle process(info.hProcess);
    CloseHandle(info.hThread);
    // Messages keep flowing meanwhile: the copy may send to every window.
    if (!WaitUntil([&] { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }, kCopyBound)) {
        TerminateProcess(process.get(), 1);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}
