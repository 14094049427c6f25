// The interval box's check.
#include "config/DefineFolders.h"
#include <climits>
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

namespace {

constexpr int kMinimumInterval = 10;

// Decimal digits with an optional sign and blanks around them, as an
// interval may be typed.
bool TryTypedInteger(const std::string& text, int& value) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const size_t end = text.find_last_not_of(' ');
    long long parsed = 0;
    if (!TryStrToInt(text.substr(start, end - start + 1), parsed) || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

bool TDefineFoldersForm::ValidateInterval() {
    int typed = 0;
    if (TryTypedInteger(TimerInterval.Text(), typed))
        AcceptedInterval = typed;
    else
        MessageDlgOk("Invalid interval entry", TMsgDlgType::mtError);
    if (AcceptedInterval >= kMinimumInterval) return true;
    MessageDlgOk("Minimum time interval allowed is 10 seconds", TMsgDlgType::mtError);
    AcceptedInterval = kMinimumInterval;
    TimerInterval.SetText(std::to_string(kMinimumInterval));
    TimerInterval.SetFocus();
    return false;
}

void TDefineFoldersForm::TimerIntervalExit() {
    // Only a move to another control of this window leaves the box: hiding
    // the window has its own check, and a box over another program that the
    // user switched to would only be in the way.
    const HWND next = GetFocus();
    if (next && IsChild(Handle(), next)) ValidateInterval();
}
