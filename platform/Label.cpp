/*
 * Turns a STATIC window into a label whose style decides its window style bits, its font and, for
 * a link, its cursor and colours. Construction and ChangeDpi keep the same order: the derived font
 * goes to the window first and the caption is measured after, because FitToCaption measures with
 * whatever font the window holds. Clicks and colour requests come in through the Command and
 * ColorStatic overrides.
 */
#include "platform/Label.h"
#include <commctrl.h>
#include "platform/Form.h"
#include "platform/GroupBox.h"

namespace {

DWORD StaticStyle(TLabel::Style style) {
    DWORD s = WS_VISIBLE | SS_LEFT;
    if (style != TLabel::Style::WordWrap) s |= SS_LEFTNOWORDWRAP;
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and Command would have nothing to
    // report.
    if (style == TLabel::Style::Link) s |= SS_NOTIFY;
    return s;
}

// Copies the base font with one attribute changed. The caller owns the result; null means the
// style needs no font of its own and the label keeps the one it has.
HFONT DerivedFont(HFONT base, TLabel::Style style) {
    if (style != TLabel::Style::Bold && style != TLabel::Style::Link) return nullptr;
    LOGFONTA lf{};
    GetObjectA(base, sizeof(lf), &lf);
    if (style == TLabel::Style::Bold) lf.lfWeight = FW_BOLD;
    if (style == TLabel::Style::Link) lf.lfUnderline = TRUE;
    return CreateFontIndirectA(&lf);
}

LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_SETCURSOR) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return TRUE;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

TLabel::TLabel(TForm& parent, const std::string& caption, const TBounds& bounds, Style style)
    : TLabel(parent.Handle(), parent.Font(), caption, bounds, style) {}

TLabel::TLabel(TGroupBox& group, const std::string& caption, const TBounds& bounds, Style style)
    : TLabel(group.Handle(), group.Font(), caption, bounds, style == Style::Link ? Style::Plain : style) {}

// One missing dimension is enough to fit both: bounds of 120 by 0 lose the 120 as well.
TLabel::TLabel(HWND parent, HFONT font, const std::string& caption, const TBounds& bounds, Style style)
    : TControl(parent, font, "STATIC", caption, StaticStyle(style), bounds), style_(style),
      autoSize_(bounds.Width == 0 || bounds.Height == 0), font_(DerivedFont(font, style)) {
    if (font_) SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    if (style == Style::Link) SetWindowSubclass(Handle(), &LinkProc, 1, 0);
    if (autoSize_) FitToCaption();
}

void TLabel::FitToCaption() {
    // Sized to its caption, like an auto-sized label.
    const std::string caption = Text();
    HDC dc = GetDC(Handle());
    // A fresh device context holds the system font, so the label's own must be selected or the
    // size would be wrong.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(Handle(), WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    const TBounds placed = Bounds();
    SetBounds({placed.Left, placed.Top, size.cx, size.cy});
}

void TLabel::ChangeDpi(const TForm& form) {
    TControl::ChangeDpi(form);
    // The bold or underlined font goes only once the label has the new one.
    UniqueGdiObject derived(DerivedFont(reinterpret_cast<HFONT>(SendMessageA(Handle(), WM_GETFONT, 0, 0)), style_));
    if (derived) SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(derived.get()), TRUE);
    font_ = std::move(derived);
    if (autoSize_) FitToCaption();
}

void TLabel::Command(WORD code) {
    if (code == STN_CLICKED) Fire(OnClick);
}

bool TLabel::ColorStatic(HDC dc, LRESULT& result) {
    if (style_ != Style::Link) return false;
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, TRANSPARENT);
    // A system colour brush belongs to the system, so nobody has to delete it.
    result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

int TLabel::TextWidth() const { return Bounds().Width; }
