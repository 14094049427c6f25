#pragma once
#include "platform/Control.h"

// A framed group with a caption. Controls shown inside it are its siblings
// above it; the group paints its own inside around them.
class TGroupBox : public TControl {
public:
    TGroupBox(TForm& parent, const std::string& caption, const TBounds& bounds);
};
