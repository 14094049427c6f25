/*
 * Delivers periodic callbacks through a hidden message window: WM_TIMER reaches WndProc, which
 * finds its TTimer in the window's user data and runs OnTimer under the application's guard.
 * Changes of the interval or the enabled state go through Update, which sets the system timer and
 * records in running_ whether one is set.
 */
#include "platform/Timer.h"
#include "platform/Application.h"

namespace {
constexpr char kTimerClass[] = "HalvornTimer";
constexpr UINT_PTR kTimerId = 1;
}  // namespace

TTimer::TTimer(UINT interval) : interval_(interval) {
    static const ATOM registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &TTimer::WndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kTimerClass;
        return RegisterClassExA(&wc);
    }();
    (void)registered;
    window_.reset(CreateWindowExA(0, kTimerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                  nullptr));
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Update();
}

TTimer::~TTimer() {
    if (running_) KillTimer(window_.get(), kTimerId);
    // The window is destroyed with the members, after this body, so a message that still reaches
    // it finds null instead of a dead object.
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, 0);
}

void TTimer::SetInterval(UINT milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    Update();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Update();
}

void TTimer::Restart() { Update(); }

void TTimer::Update() {
    // Killing and setting again starts the count from zero. When disabled or with interval 0, the
    // && stops before SetTimer and running_ becomes false.
    if (running_) KillTimer(window_.get(), kTimerId);
    running_ = enabled_ && interval_ != 0 && SetTimer(window_.get(), kTimerId, interval_, nullptr) != 0;
}

LRESULT CALLBACK TTimer::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        if (auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
            if (timer->OnTimer) Application().Guard(timer->OnTimer);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
