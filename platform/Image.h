#pragma once
#include "platform/Control.h"
#include "platform/Handles.h"

// Shows an icon at the control's size, drawn from the image of that size in
// the icon's resource.
class TImage : public TControl {
public:
    TImage(TForm& parent, HICON icon, const TBounds& bounds);
    ~TImage() override;
    void ChangeDpi(const TForm& form) override;

private:
    void ShowAtSize(const TBounds& bounds);
    HICON source_;
    UniqueIcon shown_;
};
