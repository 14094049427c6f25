#pragma once
#include "platform/Control.h"

class TEdit : public TControl {
public:
    TEdit(TForm& parent, const TBounds& bounds, bool visible = true);
    TNotifyEvent OnExit;   // the box lost the focus
    TNotifyEvent OnClick;  // a mouse click inside the box
    void Command(WORD code) override;
};
