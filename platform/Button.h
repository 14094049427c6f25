#pragma once
#include "platform/Control.h"

class TButton : public TControl {
public:
    TButton(TForm& parent, const std::string& caption, const TBounds& bounds);
    TNotifyEvent OnClick;
    // What a press of the button does, also when Enter or Esc stands for it.
    void Click() { Fire(OnClick); }
    void Command(WORD code) override;
};
