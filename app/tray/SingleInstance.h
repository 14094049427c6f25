// One copy of the program per user session. The first copy keeps a named
// mailbox for its lifetime and puts its tray window there, and whether it is
// at work or ending; a copy started later hands its request over to that
// window and ends, so that no two copies watch, convert and launch reports
// for the same folders.
#pragma once
#include <windows.h>
#include "platform/Handles.h"

// Asks the running copy's tray form to show its configuration window.
inline constexpr UINT WM_SHOWCONFIGURATION = WM_USER + 3;

enum class HandOverResult {
    HandedOver,    // the running copy has the request
    NotAnswering,  // the running copy neither answers nor says it is at work, or
                   // says so for longer than a step of a pass takes
    StartAnew,     // the running copy has ended meanwhile: this one may run
};

class TSingleInstance {
public:
    TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True for the copy that runs; also when the mailbox cannot be made, so
    // that a system short of resources still gets a working program.
    bool First() const noexcept { return first_; }
    // The running copy: tells later copies where its tray form is.
    void Publish(HWND trayWindow) noexcept;
    // The running copy is at work (a pass runs) and may not answer for a while.
    void SetBusy(bool busy) noexcept;
    // The running copy is ending: a later start waits for it to be gone and runs.
    void SetEnding() noexcept;
    // A later copy: has the running one show its configuration window when
    // asked to; otherwise nothing visible happens.
    HandOverResult HandOver(bool showConfiguration) const noexcept;

private:
    // What the mailbox holds. Window handles and process ids keep to 32
    // significant bits on both builds, so a copy of either reads it. A copy
    // of an earlier version kept only the window.
    struct Mailbox {
        volatile LONG Window;
        volatile LONG ProcessId;
        volatile LONG State;
    };
    static_assert(sizeof(Mailbox) == 12, "the mailbox is laid out alike on both builds");
    enum : LONG { kRunning = 0, kBusy = 1, kEnding = 2 };

    struct ViewTraits {
        using handle_type = void*;
        static void* invalid() noexcept { return nullptr; }
        static bool valid(void* view) noexcept { return view != nullptr; }
        static void close(void* view) noexcept { UnmapViewOfFile(view); }
    };
    Mailbox* Box() const noexcept { return static_cast<Mailbox*>(view_.get()); }
    LONG Read(volatile LONG& field) const noexcept { return InterlockedCompareExchange(&field, 0, 0); }
    LONG State() const noexcept { return whole_ ? Read(Box()->State) : kRunning; }
    // Waits for the copy that is ending to be gone.
    HandOverResult WaitForEnd(HWND running) const noexcept;

    UniqueKernelHandle mailbox_;
    UniqueHandle<ViewTraits> view_;
    bool first_ = true;
    // False where an earlier version's copy made the mailbox: only the window is there.
    bool whole_ = false;
};
