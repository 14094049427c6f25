// Program entry: the three windows, created hidden, then the message loop.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include "app/tray/ConvertControl.h"
#include "app/tray/SingleInstance.h"
#include "config/DefineFolders.h"
#include "help/HelpForm.h"
#include "platform/Application.h"
#include "platform/LibrarySearch.h"
#include "platform/SystemErrorBoxes.h"

namespace {

// The first command-line argument, if any.
bool FirstArgumentIs(const wchar_t* wanted) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return false;
    const bool matches = count >= 2 && std::wstring(arguments[1]) == wanted;
    LocalFree(arguments);
    return matches;
}

// A copy that hangs would otherwise leave the user's start without a trace.
void ShowRunningCopyNotAnswering() {
    Application().ShowModalMessage(
        "Halvorn is already running but does not answer.\n\nWait a moment and start Halvorn again. If it "
        "still does not answer, end Halvorn.exe in the Task Manager, then start Halvorn again.",
        Application().Title, MB_OK | MB_ICONWARNING);
}

// The program's run, for the copy that holds the mailbox.
void Run(HINSTANCE instance, TSingleInstance& single, bool defineFolders) {
    TApplication& application = Application();
    application.Initialize(instance);
    application.ShowMainForm = false;
    application.CreateForm(TrayForm);
    application.CreateForm(DefineFoldersForm);
    application.CreateForm(HelpDisplayForm);
    TrayForm->SingleInstance = &single;
    // Only now is every window there that a later copy's request needs.
    single.Publish(TrayForm->Handle());
    if (defineFolders) application.Guard([] { DefineFoldersForm->Show(); });
    application.Run();
    single.SetEnding();
    application.DestroyForms();
}

// How often a start waits for a copy that is ending and tries again.
constexpr int kStartAttempts = 3;
constexpr DWORD kBetweenAttemptsMs = 500;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    PreventSystemErrorBoxes();
    // Before anything loads a library: the folder the program was started
    // from is the user's, not the program's.
    RestrictLibrarySearch();
    const bool defineFolders = FirstArgumentIs(L"DefineFolders");
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        TSingleInstance single;
        if (single.First()) {
            Run(instance, single, defineFolders);
            return 0;
        }
        switch (single.HandOver(defineFolders)) {
        case HandOverResult::HandedOver: return 0;
        case HandOverResult::NotAnswering: ShowRunningCopyNotAnswering(); return 0;
        case HandOverResult::StartAnew: break;
        }
        Sleep(kBetweenAttemptsMs);
    }
    return 0;
}
