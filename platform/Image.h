#pragma once
#include "platform/Control.h"

// Shows an icon at its own size.
class TImage : public TControl {
public:
    TImage(TForm& parent, HICON icon, const TBounds& bounds);
};
