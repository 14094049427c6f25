/*
 * Declares a check box whose state is read from and written to its window, with one click event.
 */
#pragma once
#include "platform/Control.h"

class TCheckBox : public TControl {
public:
    TCheckBox(TForm& parent, const std::string& caption, const TBounds& bounds);
    bool Checked() const noexcept;
    void SetChecked(bool checked);
    // The user changed the check mark.
    TNotifyEvent OnClick;
    void Command(WORD code) override;
};
