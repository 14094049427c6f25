#pragma once
#include "platform/Control.h"
#include "platform/Handles.h"

// A static text. A link label is drawn blue and underlined with the hand
// cursor and reports clicks.
class TLabel : public TControl {
public:
    enum class Style { Plain, Bold, Link, WordWrap };
    TLabel(TForm& parent, const std::string& caption, const TBounds& bounds, Style style = Style::Plain);
    TNotifyEvent OnClick;
    void Command(WORD code) override;
    bool ColorStatic(HDC dc, LRESULT& result) override;
    // Width of the caption as drawn in the label's font.
    int TextWidth() const;

private:
    Style style_;
    UniqueGdiObject font_;
};
