// What a pass lets happen between its steps: the messages that wait, and the
// end of the program or of the session, which end the pass.
#include "app/ConvertControl.h"
#include "platform/Application.h"

namespace {
// How long a pass keeps messages waiting at most between two steps: a click on
// the icon, its menu or a window should answer at once to the eye. A single
// conversion can take longer; it cannot be broken into.
constexpr ULONGLONG kLongestMessageWaitMs = 100;
}  // namespace

bool TTrayForm::PassMayGoOn() const { return !Exiting && !SessionEnding && !Application().Terminated(); }

bool TTrayForm::NextStep(WatchPass& pass) {
    // Once the program is ending, the quit request is left for the main loop.
    if (!PassMayGoOn()) return false;
    // A tick handled here finds Busy set and starts no second pass.
    if (GetTickCount64() - pass.MessagesLetThrough >= kLongestMessageWaitMs) {
        Application().ProcessMessages();
        pass.MessagesLetThrough = GetTickCount64();
    }
    return PassMayGoOn();
}

LRESULT TTrayForm::SessionEndMessage(UINT message, WPARAM wParam) {
    if (message == WM_QUERYENDSESSION) {
        // The session may end as soon as every program has agreed, and the
        // system ends what still runs: no conversion is started that it would
        // cut short, leaving a half-written output. The program does not stand
        // in the way of the user's sign-out.
        SessionEnding = true;
        return TRUE;
    }
    if (wParam == FALSE) {
        // The end of the session was called off: the next tick watches again.
        SessionEnding = false;
        return 0;
    }
    // The process may be ended at any moment once this returns.
    Exiting = true;
    RemoveIcon();
    Application().Terminate();
    return 0;
}
