#pragma once
#include "platform/Control.h"
#include "platform/Handles.h"

class TGroupBox;

// A static text. A link label is drawn blue and underlined with the hand
// cursor and reports clicks. The form keeps its labels beneath every other
// control, so a label that a wider font makes longer never hides a control
// beside it.
class TLabel : public TControl {
public:
    enum class Style { Plain, Bold, Link, WordWrap };
    TLabel(TForm& parent, const std::string& caption, const TBounds& bounds, Style style = Style::Plain);
    // A label inside a group box, placed in the group's own coordinates; a
    // link inside a group would not reach its form, so none is offered.
    TLabel(TGroupBox& group, const std::string& caption, const TBounds& bounds, Style style = Style::Plain);
    TNotifyEvent OnClick;
    void Command(WORD code) override;
    bool ColorStatic(HDC dc, LRESULT& result) override;
    void ChangeDpi(const TForm& form) override;
    // Width of the caption as drawn in the label's font.
    int TextWidth() const;

private:
    TLabel(HWND parent, HFONT font, const std::string& caption, const TBounds& bounds, Style style);
    void FitToCaption();
    Style style_;
    // Made without a width or height: as wide and high as its caption.
    bool autoSize_;
    UniqueGdiObject font_;
};
