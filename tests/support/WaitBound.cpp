/*
 * Multiplies a timeout by a factor taken from the environment, leaving INFINITE as it is.
 */
#include "support/WaitBound.h"
#include <cstdlib>

DWORD WaitBound(DWORD milliseconds) {
    // Read once, at the first call; a value that is unset, too long, not a number or outside 1 to
    // 100 counts as 1.
    static const DWORD scale = [] {
        char text[16] = {};
        const DWORD length = GetEnvironmentVariableA("HALVORN_WAIT_SCALE", text, sizeof(text));
        const long value = length > 0 && length < sizeof(text) ? std::strtol(text, nullptr, 10) : 1;
        return value >= 1 && value <= 100 ? static_cast<DWORD>(value) : 1;
    }();
    if (milliseconds == INFINITE) return INFINITE;
    // The 64-bit product cannot wrap; 20000 at scale 3 gives 60000, and a huge result stays just
    // below INFINITE.
    const unsigned long long scaled = static_cast<unsigned long long>(milliseconds) * scale;
    return scaled >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(scaled);
}
