// TRichEdit: the system's rich-text control. Text is appended at the
// insertion point with the character and paragraph formats set beforehand,
// as a document is built piece by piece.
#pragma once
#include <windows.h>
#include <string>
#include "platform/Control.h"
#include "platform/Handles.h"

// Keeps the rich-text library loaded for as long as a control of its class
// may exist. A base of TRichEdit, so it is there before the control's window
// is created and still there after it has gone.
class TRichEditLibrary {
protected:
    TRichEditLibrary();
    UniqueModule library_;
};

enum class TTextStyle { Plain, Bold };
enum class TNumberingStyle { None, Bullet };

class TRichEdit : private TRichEditLibrary, public TControl {
public:
    struct Options {
        bool ReadOnly = false;
        bool WordWrap = true;
        bool ScrollBars = true;
        // Without scroll bars, a vertical one all the same while the text is
        // taller than the control: a font's sizes do not all grow in step
        // with the display's scaling, so a text that fits at one scale may
        // need a line more at another.
        bool ScrollWhenTextOverflows = false;
    };
    TRichEdit(TForm& parent, const TBounds& bounds, const Options& options);
    ~TRichEdit() override;

    // Moves the insertion point to the end of the text.
    void MoveToEnd();
    // Shows the text from its first line, wherever the insertion point is.
    void ScrollToTop();
    // Inserts text at the insertion point; a CR LF ends the paragraph.
    void Insert(const std::string& text);
    // Character style of the text inserted next: bold, or plain (none of
    // bold, italic, underline and strike-out).
    void SetInsertStyle(TTextStyle style);
    // Paragraph formats of the paragraph at the insertion point, in points.
    // Bullets need room: switching them on raises the hanging offset to 10
    // points when it is smaller; switching numbering off sets it to 0.
    void SetNumbering(TNumberingStyle numbering);
    void SetStartIndent(int points);

    // The whole text, paragraphs ended by CR LF.
    std::string Text() const;

    void ChangeDpi(const TForm& form) override;

private:
    void ZoomForDpi();
};
