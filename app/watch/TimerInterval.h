// The watch timer's pace.
#pragma once
#include <windows.h>

// Milliseconds for a stored interval in seconds. Zero and negative intervals
// hold the watching (no pass runs), but the timer keeps ticking at the default
// interval, so that a usable interval stored later is found; an interval
// longer than the system timer can run (about 24.8 days) is cut to that
// longest interval.
UINT TimerIntervalMs(int seconds) noexcept;
