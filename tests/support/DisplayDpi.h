// Test programs run again at another display DPI. Wine takes the display's
// DPI from "LogPixels" under HKCU\Control Panel\Desktop once, as a process
// starts, so a test sets the value, starts this test program again for some
// of its tests and puts the value back when that copy has ended.
#pragma once
#include <windows.h>
#include <string>

// The display's DPI this test program was started at.
UINT DisplayDpi();

// A length of a 96-DPI layout at the display's DPI, rounded as the system
// rounds (MulDiv).
int AtDisplayDpi(int designPixels);

// Runs this test program's tests that the filter names at the DPI, on a
// desktop of its own, and waits for it to end. Its output goes where this program's goes. Returns its exit
// code; a copy that could not be started or did not end in time gives -1.
int RunTestsAtDisplayDpi(UINT dpi, const std::string& filter);
