/*
 * The window itself holds the check mark, and its auto style toggles it before the click reaches
 * OnClick.
 */
#include "platform/CheckBox.h"

TCheckBox::TCheckBox(TForm& parent, const std::string& caption, const TBounds& bounds)
    : TControl(parent, "BUTTON", caption, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, bounds) {}

bool TCheckBox::Checked() const noexcept { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK sends no click notification, so setting the mark from code does not fire OnClick.
void TCheckBox::SetChecked(bool checked) {
    SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::Command(WORD code) {
    if (code == BN_CLICKED) Fire(OnClick);
}
