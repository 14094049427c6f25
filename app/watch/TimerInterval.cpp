/*
 * Turns seconds into milliseconds within the system timer's upper limit.
 */
#include "app/watch/TimerInterval.h"
#include "config/Settings.h"

UINT TimerIntervalMs(int seconds) noexcept {
    // The default must itself be positive, or this call would never end.
    if (seconds <= 0) return TimerIntervalMs(settings::kDefaultIntervalSeconds);
    // Widened first: 2147484 * 1000 would overflow an int.
    const long long milliseconds = static_cast<long long>(seconds) * 1000;
    return milliseconds > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : static_cast<UINT>(milliseconds);
}
