#include "app/SingleInstance.h"

namespace {
// "Local\" keeps the name within the user's session.
constexpr char kMailboxName[] = "Local\\Orvane.Halvorn.Running";
// How long a later copy waits for a copy that is still starting.
constexpr DWORD kWaitForFirstMs = 10000;
constexpr DWORD kPollMs = 50;
// How long the running copy may take to answer. A copy that handles its
// messages answers in a moment; SMTO_ABORTIFHUNG gives up at once on one the
// system already knows as not responding.
constexpr UINT kAnswerMs = 5000;
}  // namespace

TSingleInstance::TSingleInstance() {
    // Window handles keep to 32 significant bits on both builds, so one LONG
    // holds the tray window for a copy of either.
    HANDLE mailbox = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), kMailboxName);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!mailbox) return;
    mailbox_.reset(mailbox);
    view_.reset(MapViewOfFile(mailbox, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
    first_ = !existed || !view_;
}

void TSingleInstance::Publish(HWND trayWindow) noexcept {
    if (first_ && view_) InterlockedExchange(Slot(), HandleToLong(trayWindow));
}

bool TSingleInstance::HandOver(bool showConfiguration) const noexcept {
    if (!view_) return true;
    HWND running = nullptr;
    for (DWORD waited = 0; waited <= kWaitForFirstMs; waited += kPollMs) {
        running = static_cast<HWND>(LongToHandle(InterlockedCompareExchange(Slot(), 0, 0)));
        if (running) break;
        Sleep(kPollMs);
    }
    // A copy that never got as far as its tray window is stuck in its start.
    if (!running) return false;
    // A window that is gone belongs to a copy that is ending.
    if (!IsWindow(running)) return true;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(running, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerMs, &answer))
        return !IsWindow(running);
    if (!showConfiguration) return true;
    // The user started this copy, so it may hand the foreground on.
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    AllowSetForegroundWindow(process);
    PostMessageA(running, WM_SHOWCONFIGURATION, 0, 0);
    return true;
}
