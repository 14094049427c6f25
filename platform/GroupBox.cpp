#include "platform/GroupBox.h"
#include <commctrl.h>

namespace {
// The system's group box draws only its frame and caption; inside a form
// that clips its children nothing else would paint its inside.
LRESULT CALLBACK EraseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
}  // namespace

TGroupBox::TGroupBox(TForm& parent, const std::string& caption, const TBounds& bounds)
    : TControl(parent, "BUTTON", caption, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_GROUPBOX, bounds) {
    SetWindowSubclass(Handle(), &EraseProc, 1, 0);
}

HFONT TGroupBox::Font() const noexcept {
    return reinterpret_cast<HFONT>(SendMessageA(Handle(), WM_GETFONT, 0, 0));
}
