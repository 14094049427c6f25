/*
 * Finds the DPI of windows and monitors and converts lengths and frame sizes between DPIs. Newer
 * system functions are looked up by name at run time, and the pointers are kept in static
 * variables after the first lookup. Where one is missing or fails, the question passes on: from
 * the window to its monitor, from the monitor to the system, and from there to the screen's device
 * context and at last kDesignDpi. The frame functions make a similar choice between the per-DPI
 * call and the older one.
 */
#include "platform/Dpi.h"
#include "platform/Handles.h"

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetThreadDpiAwarenessContextFunction = HANDLE(WINAPI*)();
using AreDpiAwarenessContextsEqualFunction = BOOL(WINAPI*)(HANDLE, HANDLE);

// GetDpiForMonitor's MDT_EFFECTIVE_DPI: the DPI the user chose for the
// monitor, the one windows are laid out for.
constexpr int kEffectiveDpi = 0;
// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));

template <typename Function>
Function User32Function(const char* name) noexcept {
    // Gives null when this version of Windows lacks the function, so callers test the pointer
    // before use.
    return reinterpret_cast<Function>(GetProcAddress(GetModuleHandleA("user32.dll"), name));
}

// Windows 8.1 and later have GetDpiForMonitor, in a library of their own.
GetDpiForMonitorFunction GetDpiForMonitorOfTheSystem() noexcept {
    // Being static, the handle keeps the library loaded, so the function pointer taken from it
    // stays valid.
    static const UniqueModule shcore(LoadLibraryExA("shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!shcore) return nullptr;
    return reinterpret_cast<GetDpiForMonitorFunction>(GetProcAddress(shcore.get(), "GetDpiForMonitor"));
}

AdjustWindowRectExForDpiFunction AdjustForDpi() noexcept {
    static const auto adjust = User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    return adjust;
}

}  // namespace

int ScaleForDpi(int designPixels, UINT dpi) noexcept { return RescaleForDpi(designPixels, kDesignDpi, dpi); }

int RescaleForDpi(int pixels, UINT fromDpi, UINT toDpi) noexcept {
    // A source DPI of zero would be a division by zero; the length comes back unchanged instead.
    if (fromDpi == toDpi || fromDpi == 0) return pixels;
    // MulDiv multiplies in 64 bits and rounds to nearest: 7 pixels from 96 to 144 DPI are 10.5 and
    // become 11, while 5 from 96 to 120 are 6.25 and become 6.
    return MulDiv(pixels, static_cast<int>(toDpi), static_cast<int>(fromDpi));
}

UINT SystemDpi() noexcept {
    static const auto getDpiForSystem = User32Function<GetDpiForSystemFunction>("GetDpiForSystem");
    if (getDpiForSystem) return getDpiForSystem();
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    // A device context from GetDC has to be given back, also when the reading was no use.
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT MonitorDpi(HMONITOR monitor) noexcept {
    const auto getDpiForMonitor = GetDpiForMonitorOfTheSystem();
    UINT x = 0, y = 0;
    if (monitor && getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y > 0) return y;
    return SystemDpi();
}

UINT WindowDpi(HWND window) noexcept {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow) {
        const UINT dpi = getDpiForWindow(window);
        // Zero means the window handle was not valid; the monitor is asked then.
        if (dpi > 0) return dpi;
    }
    return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

bool FramesFollowTheMonitor() noexcept {
    static const auto getContext = User32Function<GetThreadDpiAwarenessContextFunction>("GetThreadDpiAwarenessContext");
    static const auto equal = User32Function<AreDpiAwarenessContextsEqualFunction>("AreDpiAwarenessContextsEqual");
    // Awareness contexts are opaque handles, so the system's own function compares them. A missing
    // function counts as no, which lets AdjustWindowRectForDpi call AdjustForDpi() without a test
    // of its own.
    return AdjustForDpi() && getContext && equal && equal(getContext(), kPerMonitorAwareV2);
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) noexcept {
    if (FramesFollowTheMonitor() && AdjustForDpi()(&rect, style, FALSE, exStyle, dpi)) return;
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int DesignFrameHeight(DWORD style, DWORD exStyle) noexcept {
    // Around an empty client area, the adjusted rectangle's height is the frame's alone.
    RECT frame{0, 0, 0, 0};
    if (FramesFollowTheMonitor()) {
        AdjustWindowRectForDpi(frame, style, exStyle, kDesignDpi);
        return frame.bottom - frame.top;
    }
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The older call measures at the system's DPI: a frame of 45 pixels at 144 DPI comes back as
    // 30.
    return RescaleForDpi(frame.bottom - frame.top, SystemDpi(), kDesignDpi);
}
