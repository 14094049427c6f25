#include "platform/SystemErrorBoxes.h"

void PreventSystemErrorBoxes() noexcept {
    // Whoever started the program may have asked for more (no fault box, say):
    // that stays.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
