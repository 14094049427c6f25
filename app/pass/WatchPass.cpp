#include "app/pass/WatchPass.h"
#include <functional>

namespace {

// How long a pass keeps messages waiting at most between two steps: a click on
// the icon, its menu or a window should answer at once to the eye. A single
// conversion can take longer; it cannot be broken into.
constexpr ULONGLONG kLongestMessageWaitMs = 100;

}  // namespace

TWatchPass::TWatchPass(TPassHost& host, TPassMemory& memory)
    : Conversions(memory.ConversionNotices), host_(host), memory_(memory) {
    // Boxes about one job file that the library does not wait for are shown
    // after the pass.
    Conversions.ShowLaterThrough([&memory](std::function<void()> show) { memory.PassErrors.Later(std::move(show)); });
}

bool TWatchPass::NextStep() {
    // A conversion that held the end of the session back is over.
    host_.ConverterCallsEnded();
    // Once the program is ending, the quit request is left for the main loop.
    if (!host_.PassMayGoOn()) return false;
    // A tick handled here finds Busy set and starts no second pass.
    if (GetTickCount64() - messagesLetThrough_ >= kLongestMessageWaitMs) {
        host_.LetMessagesThrough();
        messagesLetThrough_ = GetTickCount64();
    }
    host_.ConverterCallsEnded();
    return host_.PassMayGoOn();
}
