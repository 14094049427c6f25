/*
 * Passes a push button's click notification on to OnClick and drops other codes.
 */
#include "platform/Button.h"

TButton::TButton(TForm& parent, const std::string& caption, const TBounds& bounds)
    : TControl(parent, "BUTTON", caption, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, bounds) {}

void TButton::Command(WORD code) {
    if (code == BN_CLICKED) Click();
}
