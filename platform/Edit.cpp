/*
 * Wraps a single-line edit box and adds the click event that the system's control lacks. ClickProc
 * sees the mouse button released and sends the made-up code 0xFFFF through Command, where OnExit
 * is fired too.
 */
#include "platform/Edit.h"
#include <commctrl.h>

namespace {
// Edit boxes do not report clicks; a subclass tells the object.
LRESULT CALLBACK ClickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message == WM_LBUTTONUP) {
        // The box handles the release first, so OnClick finds its work done.
        LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        // FromHandle gives null once the window or its object is gone, and data is then left
        // alone.
        if (TControl::FromHandle(window)) reinterpret_cast<TEdit*>(data)->Command(0xFFFF);
        return result;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
}  // namespace

TEdit::TEdit(TForm& parent, const TBounds& bounds, bool visible)
    : TControl(parent, "EDIT", "", (visible ? WS_VISIBLE : 0) | WS_TABSTOP | ES_AUTOHSCROLL, bounds, WS_EX_CLIENTEDGE) {
    // The base constructor has already created the window, which the subclass needs.
    SetWindowSubclass(Handle(), &ClickProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TEdit::Command(WORD code) {
    if (code == EN_KILLFOCUS) Fire(OnExit);
    else if (code == 0xFFFF) Fire(OnClick);
}
