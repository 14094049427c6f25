// The real Halvorn.exe, started as a user would start it.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include "platform/Handles.h"
#include "support/TestSupport.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

// Goes two folders up from the test program: from C:\b\tests\app\t.exe the path leads to
// C:\b\Halvorn.exe.
std::string ProgramPath() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    path = path.substr(0, path.find_last_of('\\'));  // tests\app
    return path + "\\..\\..\\Halvorn.exe";
}

struct WindowSearch {
    DWORD id;
    const char* caption;
    std::vector<HWND> found;
};

// Called by EnumWindows for one top-level window after another; returning TRUE keeps the
// enumeration going, so all matches are collected. A window matches when both its process id and
// its exact caption, including case, agree.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    if (owner == search->id && std::string(text) == search->caption) search->found.push_back(window);
    return TRUE;
}

// Starts the program and keeps its process handle and id; the id is what the window searches go
// by. If the start fails, process_ stays empty and Started returns false, so tests assert it
// first.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& arguments) {
        // With no application name given, CreateProcess takes the program from the command line;
        // the quotes keep a path with spaces in one piece.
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
    ~RunningProgram() {
        // A zero timeout merely asks whether the process still runs. It is then asked to close
        // through its tray form, and terminated only if it has not ended within 10 seconds.
        if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            if (HWND tray = TrayWindow()) PostMessageA(tray, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) TerminateProcess(process_.get(), 1);
        }
    }
    bool Started() const { return static_cast<bool>(process_); }
    HANDLE Process() const { return process_.get(); }

    std::vector<HWND> Windows(const char* caption) const {
        WindowSearch search{id_, caption, {}};
        EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The tray form: the window of the program that owns the notification icon.
    HWND TrayWindow() const {
        // The caption is not enough, since the configuration window has the same one. Modifying an
        // icon succeeds only where the window has added one with the same id, here 0, so the call
        // tells the two apart.
        for (HWND window : Windows("Halvorn")) {
            NOTIFYICONDATAA probe{};
            probe.cbSize = NOTIFYICONDATAA_V1_SIZE;
            probe.hWnd = window;
            probe.uFlags = NIF_TIP;
            lstrcpyA(probe.szTip, "Halvorn");
            if (Shell_NotifyIconA(NIM_MODIFY, &probe)) return window;
        }
        return nullptr;
    }

    // Call it only once the tray icon is there: without it tray is null, and the first window with
    // the caption would be returned, even the tray form.
    HWND ConfigurationWindow() const {
        HWND tray = TrayWindow();
        for (HWND window : Windows("Halvorn"))
            if (window != tray) return window;
        return nullptr;
    }

    // Returns once the program's message loop has handled a message of ours,
    // so everything it did before entering the loop is done.
    void WaitForMessageLoop(HWND window) const {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        // Sent only after the first was answered or gave up, so the whole wait is bounded by about
        // 20 seconds.
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    }

private:
    UniqueKernelHandle process_;
    DWORD id_ = 0;
};

class ProgramTest : public HalvornTest {};

TEST_F(ProgramTest, StartsWithItsTrayIconCreatesItsSettingsAndOpensTheConfigurationOnALeftClick) {
    RunningProgram program("");
    ASSERT_TRUE(program.Started()) << ProgramPath();
    HWND tray = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tray = program.TrayWindow()) != nullptr; }, 30000));
    DWORD interval = 0;
    EXPECT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", interval));
    EXPECT_EQ(interval, 30u);
    EXPECT_FALSE(IsWindowVisible(tray));

    program.WaitForMessageLoop(tray);
    HWND configuration = program.ConfigurationWindow();
    ASSERT_NE(configuration, nullptr);
    EXPECT_FALSE(IsWindowVisible(configuration));
    // Imitates the notification area's callback: the icon id 0 in wParam and the mouse message in
    // lParam.
    PostMessageA(tray, WM_USER + 1, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(configuration) != FALSE; }));

    // Closing the main form ends the program and takes the icon with it.
    PostMessageA(tray, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(program.Process(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(program.TrayWindow(), nullptr);
}

// The second case differs only in letter case, the third has the right word as second argument;
// neither may open the window. Each program ends with its loop pass, before the next one starts.
TEST_F(ProgramTest, OnlyTheExactFirstArgumentDefineFoldersOpensTheConfigurationAtStart) {
    struct Case {
        const char* arguments;
        bool opens;
    } cases[] = {{"DefineFolders", true}, {"definefolders", false}, {"Other DefineFolders", false}};
    for (const auto& c : cases) {
        RunningProgram program(c.arguments);
        ASSERT_TRUE(program.Started());
        HWND tray = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (tray = program.TrayWindow()) != nullptr; }, 30000)) << c.arguments;
        // Without this wait the visibility could be read before the program has dealt with its
        // argument.
        program.WaitForMessageLoop(tray);
        HWND configuration = program.ConfigurationWindow();
        ASSERT_NE(configuration, nullptr) << c.arguments;
        EXPECT_EQ(IsWindowVisible(configuration) != FALSE, c.opens) << c.arguments;
    }
}

}  // namespace
