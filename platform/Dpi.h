// The display's scale. Layouts are given at 96 DPI; every window is laid out
// for the DPI of the monitor it is on and laid out again when that changes.
// The per-monitor functions came with later versions of Windows (8.1, 10
// version 1607) and are looked up at run time: without them every window has
// the system's DPI.
#pragma once
#include <windows.h>

// The DPI the layouts are given at.
inline constexpr UINT kDesignDpi = 96;

// A length of a 96-DPI layout at this DPI, to the nearest pixel.
int ScaleForDpi(int designPixels, UINT dpi) noexcept;
// A length at one DPI at another one, to the nearest pixel.
int RescaleForDpi(int pixels, UINT fromDpi, UINT toDpi) noexcept;

// The system's DPI: the one the primary monitor had when the user signed in.
UINT SystemDpi() noexcept;
// The DPI of the monitor, as this program sees it.
UINT MonitorDpi(HMONITOR monitor) noexcept;
// The DPI of the monitor the window is on, as the window sees it.
UINT WindowDpi(HWND window) noexcept;

// True when the system draws window frames for the DPI of each window's
// monitor (per-monitor awareness v2); otherwise every frame is drawn for the
// system's DPI.
bool FramesFollowTheMonitor() noexcept;
// The outer rectangle of a window whose client area is rect, with the frame
// the window has at that DPI.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) noexcept;
// The height of the frame that a window of this style has at 96 DPI, where
// the layouts are given: where frames do not follow the monitor, the frame of
// the system's DPI scaled to 96.
int DesignFrameHeight(DWORD style, DWORD exStyle) noexcept;
