// TTimer: a window timer with a message window of its own.
#pragma once
#include <windows.h>
#include "platform/Control.h"
#include "platform/Handles.h"

class TTimer {
public:
    explicit TTimer(UINT interval = 1000);
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    UINT Interval() const noexcept { return interval_; }
    // The count restarts only when the interval changes; 0 stops the timer.
    void SetInterval(UINT milliseconds);
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    // Counts the interval afresh from now.
    void Restart();
    // True while the system timer is set (enabled with a non-zero interval).
    bool Running() const noexcept { return running_; }
    HWND Handle() const noexcept { return window_.get(); }

    TNotifyEvent OnTimer;

private:
    void Update();
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UniqueWindow window_;
    UINT interval_;
    bool enabled_ = true;
    bool running_ = false;
};
