// The end of the program or of the session, which ends a pass before its next
// step, and the session's end held back while a converter call runs.
#include "app/pass/WatchPass.h"
#include "app/tray/ConvertControl.h"
#include "platform/Application.h"

namespace {

// What the system shows the user who ends the session while a converter
// works on a job file.
constexpr wchar_t kShutdownBlockReason[] = L"Halvorn is finishing the conversion of a job file.";

using ShutdownBlockReasonCreateFunction = BOOL(WINAPI*)(HWND, LPCWSTR);
using ShutdownBlockReasonDestroyFunction = BOOL(WINAPI*)(HWND);

// Present from Windows Vista on.
template <typename Function>
Function User32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

bool TTrayForm::PassMayGoOn() const { return !Exiting && !SessionEnding && !Application().Terminated(); }

LRESULT TTrayForm::SessionEndMessage(UINT message, WPARAM wParam) {
    if (message == WM_QUERYENDSESSION) {
        // The session may end as soon as every program has agreed, and the
        // system ends what still runs. The program does not stand in the way
        // of the user's sign-out, but for a converter call that runs now (the
        // question came while the library showed a box or called back): the
        // system is told why, and the user may end the session all the same.
        // Either way the pass ends before its next step.
        SessionEnding = true;
        if (!currentPass_ || !currentPass_->Conversions.CallRunning()) return TRUE;
        StartShutdownBlock();
        return FALSE;
    }
    if (wParam == FALSE) {
        // The end of the session was called off: the next tick watches again.
        SessionEnding = false;
        EndShutdownBlock();
        return 0;
    }
    // The process may be ended at any moment once this returns.
    Exiting = true;
    if (SingleInstance) SingleInstance->SetEnding();
    RemoveIcon();
    Application().Terminate();
    return 0;
}

void TTrayForm::StartShutdownBlock() {
    if (shutdownBlocked_) return;
    shutdownBlocked_ = true;
    if (const auto create = User32Function<ShutdownBlockReasonCreateFunction>("ShutdownBlockReasonCreate"))
        create(Handle(), kShutdownBlockReason);
}

void TTrayForm::EndShutdownBlock() {
    if (!shutdownBlocked_) return;
    if (currentPass_ && currentPass_->Conversions.CallRunning()) return;
    shutdownBlocked_ = false;
    if (const auto destroy = User32Function<ShutdownBlockReasonDestroyFunction>("ShutdownBlockReasonDestroy"))
        destroy(Handle());
}
