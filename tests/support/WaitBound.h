// How long a test waits for something before it calls it a hang. The bounds
// in the tests are set for a program that runs natively; where the test
// programs run emulated (HALVORN_WAIT_SCALE, set by the emulated guest's
// session) every bound is that many times longer. A bound only ends a wait
// that has already failed, so a longer one checks the same.
#pragma once
#include <windows.h>

DWORD WaitBound(DWORD milliseconds);
