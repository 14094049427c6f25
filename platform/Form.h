// TForm: a top-level window owned by an object. One static window procedure
// finds the object from WM_NCCREATE's create parameters and calls a member;
// WM_COMMAND and WM_NOTIFY go on to the control object that sent them.
#pragma once
#include <windows.h>
#include <string>
#include "platform/Dpi.h"
#include "platform/Handles.h"

class TControl;
class TButton;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The layout is given at 96 DPI; the form scales it for the DPI of its
// monitor.
struct TFormParams {
    std::string Caption;
    int ClientWidth = 300;
    int ClientHeight = 200;
    // Fixed single border with system menu and minimise box, no maximise box.
    DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    bool CenterOnScreen = true;
};

class TForm {
public:
    explicit TForm(const TFormParams& params);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const noexcept { return window_.get(); }
    // The program's one font, drawn for the form's DPI; the form's controls
    // take it.
    HFONT Font() const;
    // The DPI of the monitor the form is on, which its layout is made for.
    UINT Dpi() const noexcept { return dpi_; }
    // A length of the 96-DPI layout at the form's DPI.
    int Scaled(int designPixels) const noexcept;

    // Makes the form visible and brings it to the front; the show handler runs
    // only on the change from hidden to visible. The form's labels go beneath
    // all its other controls first.
    void Show();
    void Hide();
    bool Visible() const noexcept;
    // What the title bar's close box does: the close handler decides.
    void Close();

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // The window's outer height in pixels at 96 DPI. At another DPI the
    // client area it leaves is scaled, and the frame is the one the window
    // has there.
    void SetHeight(int height);

    // Enter presses the default button, Esc the cancel button.
    TButton* DefaultButton = nullptr;
    TButton* CancelButton = nullptr;

    // Called by the application: creation handler right after construction,
    // destruction handler before the object goes.
    void DoCreate() { FormCreate(); }
    void DoDestroy() { FormDestroy(); }
    // Destroys the window and with it every control's window; called before
    // the object itself goes, so no message reaches a half-destroyed object.
    void DestroyHandle() noexcept;

    static bool IsFormWindow(HWND window) noexcept;
    static TForm* FromHandle(HWND window) noexcept;

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormHide() {}
    // The default hides a form; closing the main form ends the application.
    virtual void FormClose(TCloseAction& action);
    virtual void FormDestroy() {}
    // Messages a form handles itself; return true when handled.
    virtual bool FormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // After the form and its controls were laid out for a new DPI.
    virtual void FormDpiChanged() {}

private:
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    bool RouteCommand(WPARAM wParam, LPARAM lParam);
    static ATOM RegisterFormClass();
    void KeepLabelsBeneath();
    // Lays the form and its controls out for the monitor's new DPI and puts
    // the window where the system suggests.
    void ChangeDpi(UINT dpi, const RECT& suggested);
    int FrameHeight(UINT dpi) const noexcept;

    UniqueWindow window_;
    UINT dpi_ = kDesignDpi;
};
