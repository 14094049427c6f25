#pragma once
#include "platform/Control.h"

class TGroupBox : public TControl {
public:
    TGroupBox(TForm& parent, const std::string& caption, const TBounds& bounds)
        : TControl(parent, "BUTTON", caption, WS_VISIBLE | BS_GROUPBOX, bounds) {}
};
