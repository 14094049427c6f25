/*
 * Owns the program's forms and fonts, runs its message loop and shows its errors. Adopt takes in
 * the forms, Run feeds them messages until a quit request arrives, and DestroyForms takes them
 * down in reverse order. Guard turns an exception from a handler into a message box, and all boxes
 * go through ShowModalMessage to a host that can be exchanged.
 */
#include "platform/Application.h"
#include <commctrl.h>
#include "platform/Form.h"
#include "platform/Locale.h"

TApplication& Application() {
    // Built at the first call and destroyed at program exit, when the destructor takes down any
    // forms still held.
    static TApplication application;
    return application;
}

namespace {

// "MS Sans Serif" at 8 points: 11 pixels at 96 DPI.
constexpr int kFontHeight = -11;

HFONT CreateProgramFont(UINT dpi) {
    return CreateFontA(ScaleForDpi(kFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

}  // namespace

TApplication::TApplication()
    : instance_(GetModuleHandleA(nullptr)), modalHost_(std::make_unique<TSystemModalHost>()) {}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize(HINSTANCE instance) {
    instance_ = instance;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
}

// Makes one font for each DPI and keeps it. The handle stays owned by fonts_, so callers must not
// delete it.
HFONT TApplication::Font(UINT dpi) {
    for (const auto& [madeFor, font] : fonts_)
        if (madeFor == dpi) return static_cast<HFONT>(font.get());
    fonts_.emplace_back(dpi, UniqueGdiObject(CreateProgramFont(dpi)));
    return static_cast<HFONT>(fonts_.back().second.get());
}

void TApplication::Adopt(std::unique_ptr<TForm> form, std::function<void()> clearSlot) {
    TForm* created = form.get();
    // The form is listed before DoCreate runs, so MainForm already finds the first form during its
    // own creation. A form whose DoCreate throws stays listed after the error is shown.
    forms_.push_back({std::move(form), std::move(clearSlot)});
    Guard([created] { created->DoCreate(); });
}

TForm* TApplication::MainForm() const noexcept { return forms_.empty() ? nullptr : forms_.front().form.get(); }

void TApplication::DestroyForms() noexcept {
    while (!forms_.empty()) {
        OwnedForm owned = std::move(forms_.back());
        // Off the list before DoDestroy, so code run from there no longer meets this form through
        // MainForm or BringToFront.
        forms_.pop_back();
        Guard([&] { owned.form->DoDestroy(); });
        owned.form->DestroyHandle();
        owned.form.reset();
        // Runs once the form is gone and outside Guard, so clearSlot must neither use the form nor
        // throw: this function is noexcept.
        owned.clearSlot();
    }
}

void TApplication::Run() {
    if (ShowMainForm && MainForm()) MainForm()->Show();
    // Sleeps only when the queue is empty, since WaitMessage does not wake for messages that were
    // already looked at.
    while (!terminated_)
        if (!ProcessMessage(true)) WaitMessage();
}

bool TApplication::ProcessMessage(bool mainLoop) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        // The quit request ends the main loop; a loop inside a handler
        // leaves it there.
        if (!mainLoop) {
            // Posted again with the same exit code for the main loop to find. Returning false
            // matters: with true, ProcessMessages would fetch the same request for ever.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        terminated_ = true;
        return true;
    }
    // Keyboard messages of our forms go through the dialog manager so that
    // Tab, Enter and Esc work as in a dialog box.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        // The message is addressed to the control with the focus, so the form is looked up as its
        // topmost parent. What IsDialogMessageA has handled must not be dispatched again.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && TForm::IsFormWindow(root) && IsDialogMessageA(root, &msg)) return true;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

void TApplication::HandleMessage() {
    // ProcessMessage also gives false for a pending quit, and waiting then would hold up the inner
    // loop that should end.
    if (!ProcessMessage(false) && !QuitRequested()) WaitMessage();
}

void TApplication::ProcessMessages() {
    while (ProcessMessage(false)) {
    }
}

bool TApplication::QuitRequested() const noexcept {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

void TApplication::Terminate() noexcept {
    // Only posts the request; terminated_ changes when the main loop takes it from the queue.
    PostQuitMessage(0);
}

void TApplication::BringToFront() noexcept {
    for (auto& owned : forms_) {
        HWND window = owned.form->Handle();
        if (IsWindowVisible(window)) {
            // Picks the form's open message box, if it has one, over the form that the box has
            // disabled.
            SetForegroundWindow(GetLastActivePopup(window));
            return;
        }
    }
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown error");
    }
}

void TApplication::ShowException(const std::string& message) noexcept {
    // A count and not a flag, because the box runs a message loop in which another handler may
    // fail: it then goes 1, 2, 1, 0.
    ++showingException_;
    ShowErrorBox(message);
    --showingException_;
}

void TApplication::ShowErrorBox(const std::string& message) noexcept {
    try {
        std::string text = message;
        // "Disk full" is shown as "Disk full."; an empty message stays empty.
        if (!text.empty() && text.back() != '.') text += '.';
        ShowModalMessage(text, Title, MB_OK | MB_ICONERROR);
    } catch (...) {
    }
}

namespace {

// The system's message box cannot draw a text of tens of thousands of
// characters (the process dies), and no one reads that much in a box.
constexpr size_t kLongestMessageText = 1000;
constexpr char kEllipsis[] = "...";

std::string FitForMessageBox(const std::string& text) {
    // A text of 1000 bytes is shown whole; one of 1001 is cut and gets the three dots.
    if (text.size() <= kLongestMessageText) return text;
    return CutBetweenCharacters(text, kLongestMessageText) + kEllipsis;
}

}  // namespace

int TApplication::ShowModalMessage(const std::string& text, const std::string& caption, UINT type) {
    // May be null when no window of this thread is active. MB_TASKMODAL then still disables the
    // thread's top-level windows.
    HWND owner = GetActiveWindow();
    return modalHost_->ShowMessageBox(owner, FitForMessageBox(text), caption, type | MB_TASKMODAL);
}

std::unique_ptr<TModalHost> TApplication::SetModalHost(std::unique_ptr<TModalHost> host) {
    // Hands back the former host so that the caller can restore it. The new one must not be null,
    // as ShowModalMessage uses it unchecked.
    std::swap(host, modalHost_);
    return host;
}

HCURSOR TApplication::CurrentCursorHandle() const noexcept {
    return LoadCursorA(nullptr, cursor_ == TCursor::crHourGlass ? IDC_WAIT : IDC_ARROW);
}

void TApplication::SetScreenCursor(TCursor cursor) noexcept {
    cursor_ = cursor;
    // Applied at once, as the pointer would otherwise keep its old shape until the mouse next
    // moves.
    SetCursor(CurrentCursorHandle());
}
