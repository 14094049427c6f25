#pragma once
#include "platform/Control.h"

// A framed group with a caption. Labels inside it are its own children
// (TLabel's group constructor); other controls shown inside it are its
// siblings above it. The group paints its own inside around both.
class TGroupBox : public TControl {
public:
    TGroupBox(TForm& parent, const std::string& caption, const TBounds& bounds);
    // The font its labels take: the form's.
    HFONT Font() const noexcept;
};
