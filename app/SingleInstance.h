// One copy of the program per user session. The first copy keeps a named
// mailbox for its lifetime and puts its tray window there; a copy started
// later hands its request over to that window and ends, so that no two
// copies watch, convert and launch reports for the same folders.
#pragma once
#include <windows.h>
#include "platform/Handles.h"

// Asks the running copy's tray form to show its configuration window.
inline constexpr UINT WM_SHOWCONFIGURATION = WM_USER + 3;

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
    // A later copy: has the running one show its configuration window when
    // asked to; otherwise nothing visible happens. False when the running copy
    // does not answer within a few seconds.
    bool HandOver(bool showConfiguration) const noexcept;

private:
    struct ViewTraits {
        using handle_type = void*;
        static void* invalid() noexcept { return nullptr; }
        static bool valid(void* view) noexcept { return view != nullptr; }
        static void close(void* view) noexcept { UnmapViewOfFile(view); }
    };
    volatile LONG* Slot() const noexcept { return static_cast<volatile LONG*>(view_.get()); }

    UniqueKernelHandle mailbox_;
    UniqueHandle<ViewTraits> view_;
    bool first_ = true;
};
