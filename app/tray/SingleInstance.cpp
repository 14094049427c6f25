#include "app/tray/SingleInstance.h"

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
// How long a later copy waits for a copy that is at work or ending: it
// finishes the step of its pass that runs, which a conversion can make long.
constexpr DWORD kWaitForEndMs = 120000;
}  // namespace

TSingleInstance::TSingleInstance() {
    HANDLE mailbox = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Mailbox), kMailboxName);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!mailbox) return;
    mailbox_.reset(mailbox);
    view_.reset(MapViewOfFile(mailbox, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Mailbox)));
    whole_ = static_cast<bool>(view_);
    if (!view_) view_.reset(MapViewOfFile(mailbox, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
    first_ = !existed || !view_;
}

void TSingleInstance::Publish(HWND trayWindow) noexcept {
    if (!first_ || !view_) return;
    if (whole_) InterlockedExchange(&Box()->ProcessId, static_cast<LONG>(GetCurrentProcessId()));
    InterlockedExchange(&Box()->Window, HandleToLong(trayWindow));
}

void TSingleInstance::SetBusy(bool busy) noexcept {
    if (first_ && whole_ && State() != kEnding) InterlockedExchange(&Box()->State, busy ? kBusy : kRunning);
}

void TSingleInstance::SetEnding() noexcept {
    if (first_ && whole_) InterlockedExchange(&Box()->State, kEnding);
}

HandOverResult TSingleInstance::HandOver(bool showConfiguration) const noexcept {
    if (!view_) return HandOverResult::HandedOver;
    HWND running = nullptr;
    for (DWORD waited = 0; waited <= kWaitForFirstMs; waited += kPollMs) {
        running = static_cast<HWND>(LongToHandle(Read(Box()->Window)));
        if (running) break;
        Sleep(kPollMs);
    }
    // A copy that never got as far as its tray window is stuck in its start.
    if (!running) return HandOverResult::NotAnswering;
    // A copy at work answers once the step of its pass is done: this start
    // waits for that, and learns whether the copy goes on running (a close
    // request may wait in its queue, as from an installer).
    const ULONGLONG started = GetTickCount64();
    for (;;) {
        // A copy whose window is gone, or that says so, is ending: this start
        // runs once it is gone, or none would be left.
        if (!IsWindow(running) || State() == kEnding) return WaitForEnd(running);
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(running, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerMs, &answer)) break;
        if (!IsWindow(running) || State() == kEnding) return WaitForEnd(running);
        if (State() != kBusy) return HandOverResult::NotAnswering;
        // Still not answering after the longest step a pass may take: a
        // copy that says it is at work can hang too (in a converter that
        // never returns), and the user learns of it rather than nothing.
        if (GetTickCount64() - started >= kWaitForEndMs) return HandOverResult::NotAnswering;
    }
    if (State() == kEnding) return WaitForEnd(running);
    if (!showConfiguration) return HandOverResult::HandedOver;
    // The user started this copy, so it may hand the foreground on.
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    AllowSetForegroundWindow(process);
    PostMessageA(running, WM_SHOWCONFIGURATION, 0, 0);
    return HandOverResult::HandedOver;
}

HandOverResult TSingleInstance::WaitForEnd(HWND running) const noexcept {
    DWORD id = whole_ ? static_cast<DWORD>(Read(Box()->ProcessId)) : 0;
    if (id == 0) GetWindowThreadProcessId(running, &id);
    const UniqueKernelHandle process(id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr);
    // Gone already, or never to be found.
    if (!process) return HandOverResult::StartAnew;
    return WaitForSingleObject(process.get(), kWaitForEndMs) == WAIT_OBJECT_0 ? HandOverResult::StartAnew
                                                                             : HandOverResult::NotAnswering;
}
