/*
 * Creates the child windows behind the controls and keeps window and object tied together. Create
 * scales the design bounds to the DPI of the form, makes the window and stores the object's
 * pointer in the window's user data, where FromHandle finds it again. The destructor clears that
 * pointer. Later calls work on the window directly in its own pixels, and dpi_ records which DPI
 * those pixels belong to, so ChangeDpi can convert them.
 */
#include "platform/Control.h"
#include "platform/Application.h"
#include "platform/Form.h"

namespace {
// Our controls' identifiers start above the dialog manager's IDOK..IDHELP.
int NextControlId() {
    static int id = 100;
    return id++;
}

// A control takes the DPI of the form it lies on, also inside a group.
UINT DpiOfParent(HWND parent) noexcept {
    // The root window is looked up because the direct parent may be a group inside the form;
    // without a form object the parent window's own DPI serves.
    if (const TForm* form = TForm::FromHandle(GetAncestor(parent, GA_ROOT))) return form->Dpi();
    return WindowDpi(parent);
}
}  // namespace

TControl::TControl(TForm& parent, const char* windowClass, const std::string& text, DWORD style,
                   const TBounds& bounds, DWORD exStyle) {
    Create(parent.Handle(), parent.Font(), windowClass, text, style, bounds, exStyle);
}

TControl::TControl(HWND parent, HFONT font, const char* windowClass, const std::string& text, DWORD style,
                   const TBounds& bounds, DWORD exStyle) {
    Create(parent, font, windowClass, text, style, bounds, exStyle);
}

void TControl::Create(HWND parent, HFONT font, const char* windowClass, const std::string& text, DWORD style,
                      const TBounds& design, DWORD exStyle) {
    dpi_ = DpiOfParent(parent);
    const TBounds bounds = Rescaled(design, kDesignDpi, dpi_);
    window_ = CreateWindowExA(exStyle, windowClass, text.c_str(), WS_CHILD | style, bounds.Left, bounds.Top,
                              bounds.Width, bounds.Height, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())),
                              GetModuleHandleA(nullptr), nullptr);
    // A failed creation throws nothing and leaves Handle() null.
    if (!window_) return;
    // The pointer is stored as a TControl*, the type FromHandle casts it back to.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (font) SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

TControl::~TControl() {
    // The window may have gone with its form before the object does, and its handle value may
    // since belong to another window. The pointer is therefore cleared only where it still names
    // this object.
    if (window_ && IsWindow(window_) &&
        GetWindowLongPtrA(window_, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
}

TControl* TControl::FromHandle(HWND window) noexcept {
    // Form windows and windows without a parent are turned away before their user data could be
    // taken for a control.
    if (!window || TForm::IsFormWindow(window) || GetParent(window) == nullptr) return nullptr;
    // Only windows that one of our forms parents carry our object pointer.
    if (!TForm::IsFormWindow(GetAncestor(window, GA_ROOT))) return nullptr;
    return reinterpret_cast<TControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

int TControl::Scaled(int designPixels) const noexcept { return ScaleForDpi(designPixels, dpi_); }

// Scales the edges and takes the size from their difference. From 96 to 144 DPI, a control at left
// 5 with width 5 gets edges 8 and 15, so width 7, and a neighbour at left 10 starts at 15 too.
// Scaling the width by itself would give 8 and an overlap of one pixel.
TBounds TControl::Rescaled(const TBounds& bounds, UINT fromDpi, UINT toDpi) noexcept {
    const int left = RescaleForDpi(bounds.Left, fromDpi, toDpi);
    const int top = RescaleForDpi(bounds.Top, fromDpi, toDpi);
    return {left, top, RescaleForDpi(bounds.Left + bounds.Width, fromDpi, toDpi) - left,
            RescaleForDpi(bounds.Top + bounds.Height, fromDpi, toDpi) - top};
}

void TControl::ChangeDpi(const TForm& form) {
    // The current bounds are still in the old DPI's pixels, so dpi_ may change only after they are
    // converted.
    SetBounds(Rescaled(Bounds(), dpi_, form.Dpi()));
    dpi_ = form.Dpi();
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), TRUE);
}

TBounds TControl::Bounds() const {
    RECT rect;
    GetWindowRect(window_, &rect);
    // Turns both corners from screen to parent coordinates, the ones SetBounds takes.
    MapWindowPoints(HWND_DESKTOP, GetParent(window_), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void TControl::SetBounds(const TBounds& b) {
    SetWindowPos(window_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reads the control's own style bit, so a control on a hidden form still counts as visible.
bool TControl::Visible() const noexcept { return (GetWindowLongA(window_, GWL_STYLE) & WS_VISIBLE) != 0; }

// SW_SHOWNA shows the window without activating it.
void TControl::SetVisible(bool visible) { ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE); }

bool TControl::Enabled() const noexcept { return IsWindowEnabled(window_) != FALSE; }

void TControl::SetEnabled(bool enabled) { EnableWindow(window_, enabled); }

void TControl::SetFocus() { ::SetFocus(window_); }

bool TControl::Focused() const noexcept { return GetFocus() == window_; }

std::string TControl::Text() const {
    int length = GetWindowTextLengthA(window_);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(window_, text.data(), length + 1);
    // The announced length can exceed the real one, so the text is cut to what was copied; a
    // failure gives an empty text.
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void TControl::SetText(const std::string& text) { SetWindowTextA(window_, text.c_str()); }

// Guard shows an error that leaves the handler, so it does not reach the window code that fired
// the event.
void TControl::Fire(const TNotifyEvent& event) {
    if (event) Application().Guard(event);
}
