#include "platform/RichEdit.h"
#include <richedit.h>
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/LibrarySearch.h"

namespace {

constexpr LONG kTwipsPerPoint = 20;
constexpr LONG kBulletOffsetTwips = 10 * kTwipsPerPoint;

DWORD RichEditStyle(const TRichEdit::Options& options) {
    DWORD style = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_NOHIDESEL | ES_SAVESEL;
    if (options.ReadOnly) style |= ES_READONLY;
    if (!options.WordWrap) style |= ES_AUTOHSCROLL;
    if (options.ScrollBars) style |= WS_VSCROLL | ES_AUTOVSCROLL | (options.WordWrap ? 0 : WS_HSCROLL);
    // The control shows the bar only while the text needs it.
    if (options.ScrollWhenTextOverflows) style |= WS_VSCROLL | ES_AUTOVSCROLL;
    return style;
}

PARAFORMAT2 CurrentParagraph(HWND window) {
    PARAFORMAT2 format{};
    format.cbSize = sizeof(format);
    SendMessageA(window, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    return format;
}

void ApplyParagraph(HWND window, PARAFORMAT2& format) {
    format.cbSize = sizeof(format);
    SendMessageA(window, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

}  // namespace

TRichEditLibrary::TRichEditLibrary() : library_(LoadSystemLibrary("riched20.dll")) {}

TRichEdit::TRichEdit(TForm& parent, const TBounds& bounds, const Options& options)
    : TRichEditLibrary(), TControl(parent, RICHEDIT_CLASSA, "", RichEditStyle(options), bounds, WS_EX_CLIENTEDGE) {
    // The form's font becomes the default character format. The control
    // turns points into pixels at the system's DPI, so it takes the font made
    // for that DPI, and a zoom makes up for a monitor of another.
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Application().Font(SystemDpi())), FALSE);
    ZoomForDpi();
    // A rich-text control limits its text to 32K characters unless told otherwise.
    SendMessageA(Handle(), EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
}

void TRichEdit::ChangeDpi(const TForm& form) {
    // The text keeps its formats in points; only the zoom changes.
    SetBounds(Rescaled(Bounds(), Dpi(), form.Dpi()));
    SetDpi(form.Dpi());
    ZoomForDpi();
    // At the new zoom the text may fit again: the control measures it anew
    // without the bar, and shows the bar again if it still needs it.
    if (GetWindowLongA(Handle(), GWL_STYLE) & WS_VSCROLL) ShowScrollBar(Handle(), SB_VERT, FALSE);
}

void TRichEdit::ZoomForDpi() {
    // A zoom of 1:1 rather than none (0:0): Wine's control keeps drawing at
    // the last zoom when told none.
    SendMessageA(Handle(), EM_SETZOOM, Dpi(), SystemDpi());
}

TRichEdit::~TRichEdit() {
    // The window must go while its library is still loaded.
    if (Handle() && IsWindow(Handle())) DestroyWindow(Handle());
}

void TRichEdit::MoveToEnd() { SendMessageA(Handle(), EM_SETSEL, static_cast<WPARAM>(-1), -1); }

void TRichEdit::ScrollToTop() { SendMessageA(Handle(), WM_VSCROLL, SB_TOP, 0); }

void TRichEdit::Insert(const std::string& text) {
    SendMessageA(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TRichEdit::SetInsertStyle(TTextStyle style) {
    CHARFORMAT2A format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    format.dwEffects = style == TTextStyle::Bold ? CFE_BOLD : 0;
    SendMessageA(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void TRichEdit::SetNumbering(TNumberingStyle numbering) {
    PARAFORMAT2 format{};
    format.dwMask = PFM_NUMBERING;
    if (numbering == TNumberingStyle::Bullet) {
        format.wNumbering = PFN_BULLET;
        if (CurrentParagraph(Handle()).dxOffset < kBulletOffsetTwips) {
            format.dwMask |= PFM_OFFSET;
            format.dxOffset = kBulletOffsetTwips;
        }
    } else {
        format.wNumbering = 0;
        format.dwMask |= PFM_OFFSET;
        format.dxOffset = 0;
    }
    ApplyParagraph(Handle(), format);
}

void TRichEdit::SetStartIndent(int points) {
    PARAFORMAT2 format{};
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = points * kTwipsPerPoint;
    ApplyParagraph(Handle(), format);
}

std::string TRichEdit::Text() const {
    GETTEXTLENGTHEX lengthQuery{GTL_USECRLF | GTL_NUMBYTES | GTL_PRECISE, CP_ACP};
    LRESULT length = SendMessageA(Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GETTEXTEX query{};
    query.cb = static_cast<DWORD>(text.size());
    query.flags = GT_USECRLF;
    query.codepage = CP_ACP;
    LRESULT got = SendMessageA(Handle(), EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query),
                               reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}
