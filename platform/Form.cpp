/*
 * Creates a top-level window for a form object, lays it out for its monitor's DPI and turns window
 * messages into calls on the form and its controls. StaticWndProc finds the object through the
 * window's user data and calls WndProc under the application's guard; there FormMessage has first
 * say, then the built-in cases, then DefWindowProcA. The window handle and dpi_ are the shared
 * state: every scaled length, the font and the frame size depend on dpi_, so it has to be current
 * before anything is measured.
 */
#include "platform/Form.h"
#include <vector>
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"

namespace {
constexpr char kFormClass[] = "HalvornForm";
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// The enumeration hands the vector through as its LPARAM. Child windows with no control object are
// passed over, and TRUE keeps the enumeration going.
BOOL CALLBACK AddControl(HWND window, LPARAM controls) {
    if (TControl* control = TControl::FromHandle(window))
        reinterpret_cast<std::vector<TControl*>*>(controls)->push_back(control);
    return TRUE;
}
}  // namespace

ATOM TForm::RegisterFormClass() {
    // The static runs the registration once, on the first call from a constructor or from
    // IsFormWindow, and later calls get the same atom.
    static const ATOM atom = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &TForm::StaticWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
        wc.lpszClassName = kFormClass;
        return RegisterClassExA(&wc);
    }();
    return atom;
}

TForm::TForm(const TFormParams& params) {
    RegisterFormClass();
    // The form opens on the primary monitor, laid out for its DPI.
    dpi_ = MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    // The layout gives the client area; the adjustment grows it by caption and borders. That moves
    // left and top below zero, so the outer size is taken from the differences.
    RECT rect{0, 0, Scaled(params.ClientWidth), Scaled(params.ClientHeight)};
    AdjustWindowRectForDpi(rect, params.Style, kFormExStyle, dpi_);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (params.CenterOnScreen) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    HWND window = CreateWindowExA(kFormExStyle, kFormClass, params.Caption.c_str(), params.Style, x, y, width,
                                  height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    // WM_NCCREATE has already handed the window to window_.
    if (window_.get() != window) window_.reset(window);
    // A window the system placed itself may have landed on another monitor;
    // it has no controls yet.
    const UINT placed = window ? WindowDpi(window) : dpi_;
    if (placed != dpi_) {
        // The outer size is worked out again from the design size, not from the current one: a
        // client width of 300 becomes 450 at 144 DPI.
        dpi_ = placed;
        rect = RECT{0, 0, Scaled(params.ClientWidth), Scaled(params.ClientHeight)};
        AdjustWindowRectForDpi(rect, params.Style, kFormExStyle, dpi_);
        SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

TForm::~TForm() { DestroyHandle(); }

HFONT TForm::Font() const { return Application().Font(dpi_); }

int TForm::Scaled(int designPixels) const noexcept { return ScaleForDpi(designPixels, dpi_); }

void TForm::DestroyHandle() noexcept {
    // The application and the destructor may both call this; the second call finds an empty handle
    // and does nothing.
    if (!window_) return;
    // From here on the window's messages no longer reach this object, which
    // may be half destroyed already.
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, 0);
    window_.reset();
}

bool TForm::IsFormWindow(HWND window) noexcept {
    return window && static_cast<ATOM>(GetClassLongPtrA(window, GCW_ATOM)) == RegisterFormClass();
}

TForm* TForm::FromHandle(HWND window) noexcept {
    // User data means something else in windows of other classes, so it is read as a TForm only
    // after the class atom matched. The result is still null once DestroyHandle has cut the link.
    if (!IsFormWindow(window)) return nullptr;
    return reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void TForm::KeepLabelsBeneath() {
    // Labels are painted on the form, beneath every windowed control; a new
    // child window goes to the bottom, so a control made after a label would
    // otherwise lie under it. The other controls keep their order, which is
    // the tab order.
    std::vector<HWND> labels;
    // The labels are gathered before any is moved, because a label sent to the bottom during the
    // walk would be met again. Moving them in top-to-bottom order keeps their order among
    // themselves.
    for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (dynamic_cast<TLabel*>(TControl::FromHandle(child))) labels.push_back(child);
    for (HWND label : labels)
        SetWindowPos(label, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Show() {
    KeepLabelsBeneath();
    if (!Visible()) {
        // The handler runs while the window is still hidden, so what it fills in is there when the
        // form appears. A minimised window counts as visible and takes the other branch, without
        // the handler.
        FormShow();
        ShowWindow(Handle(), SW_SHOWNORMAL);
    } else if (IsIconic(Handle())) {
        ShowWindow(Handle(), SW_RESTORE);
    }
    SetForegroundWindow(Handle());
    BringWindowToTop(Handle());
}

void TForm::Hide() {
    if (!Visible()) return;
    ShowWindow(Handle(), SW_HIDE);
    FormHide();
}

bool TForm::Visible() const noexcept { return IsWindowVisible(Handle()) != FALSE; }

void TForm::Close() {
    TCloseAction action = TCloseAction::caHide;
    FormClose(action);
    switch (action) {
    case TCloseAction::caHide:
    case TCloseAction::caFree: Hide(); break;
    case TCloseAction::caMinimize: ShowWindow(Handle(), SW_MINIMIZE); break;
    case TCloseAction::caNone: break;
    }
    if (action != TCloseAction::caNone && Application().MainForm() == this) Application().Terminate();
}

void TForm::FormClose(TCloseAction&) {}

std::string TForm::Caption() const {
    char text[512] = {};
    GetWindowTextA(Handle(), text, sizeof(text));
    return text;
}

void TForm::SetCaption(const std::string& caption) { SetWindowTextA(Handle(), caption.c_str()); }

int TForm::FrameHeight(UINT dpi) const noexcept {
    // An empty client area grown by the adjustment leaves the frame alone.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectForDpi(frame, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)), dpi);
    return frame.bottom - frame.top;
}

void TForm::SetHeight(int height) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE));
    // Only the client part is scaled. If the design frame is 40 and the frame at 144 DPI is 56, a
    // height of 400 gives a client area of 360, scaled to 540, and an outer height of 596.
    const int clientHeight = Scaled(height - DesignFrameHeight(style, exStyle));
    RECT rect;
    GetWindowRect(Handle(), &rect);
    SetWindowPos(Handle(), nullptr, 0, 0, rect.right - rect.left, clientHeight + FrameHeight(dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ChangeDpi(UINT dpi, const RECT& suggested) {
    if (dpi != 0 && dpi != dpi_) {
        // The new DPI is stored before the controls are told, since they are handed this form and
        // its Dpi(), Font() and Scaled() must already answer for the new monitor.
        dpi_ = dpi;
        // Every control of the form, those inside a group as well; each one
        // scales its place in its own parent.
        std::vector<TControl*> controls;
        EnumChildWindows(Handle(), &AddControl, reinterpret_cast<LPARAM>(&controls));
        for (TControl* control : controls) control->ChangeDpi(*this);
    }
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FormDpiChanged();
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool TForm::FormMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool TForm::RouteCommand(WPARAM wParam, LPARAM lParam) {
    HWND source = reinterpret_cast<HWND>(lParam);
    // A notification from a control carries its window in lParam and its code in the high word of
    // wParam. It counts as handled here whatever the control makes of it, so the button ids below
    // are reached only when no control object is the source.
    if (TControl* control = TControl::FromHandle(source)) {
        control->Command(HIWORD(wParam));
        return true;
    }
    WORD id = LOWORD(wParam);
    if (id == IDOK && DefaultButton) {
        DefaultButton->Click();
        return true;
    }
    if (id == IDCANCEL && CancelButton) {
        CancelButton->Click();
        return true;
    }
    return false;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Asked before the switch, so a derived form can take over any message, those handled below
    // included.
    if (FormMessage(message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_COMMAND:
        if (RouteCommand(wParam, lParam)) return 0;
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (TControl* control = TControl::FromHandle(header->hwndFrom)) {
            if (control->Notify(header, result)) return result;
        }
        break;
    }
    case WM_CLOSE:
        // Passing WM_CLOSE on would make the default procedure destroy the window; Close lets
        // FormClose decide and the form can be shown again.
        Close();
        return 0;
    case WM_DPICHANGED:
        ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SETCURSOR:
        if (Application().ScreenCursor() != TCursor::crDefault) {
            SetCursor(Application().CurrentCursorHandle());
            return TRUE;
        }
        break;
    case WM_CTLCOLORSTATIC:
        if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
            if (control->ColorStatic(reinterpret_cast<HDC>(wParam), result)) return result;
        }
        break;
    default: break;
    }
    return DefWindowProcA(Handle(), message, wParam, lParam);
}

LRESULT CALLBACK TForm::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* form = static_cast<TForm*>(create->lpCreateParams);
        // The handle is stored while CreateWindowExA is still running, so handlers of the creation
        // messages can already use Handle(). The form is then still inside TForm's constructor, so
        // virtual calls reach TForm's own versions, not a derived form's.
        form->window_.reset(window);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, or after DestroyHandle has cleared the user data,
    // find no form.
    if (!form) return DefWindowProcA(window, message, wParam, lParam);
    // No exception may cross into the system's code: anything a handler lets
    // out is shown here.
    LRESULT result = 0;
    bool handled = false;
    Application().Guard([&] {
        result = form->WndProc(message, wParam, lParam);
        handled = true;
    });
    // When WndProc was left by an exception, handled is still false and the message gets the
    // default treatment.
    return handled ? result : DefWindowProcA(window, message, wParam, lParam);
}
