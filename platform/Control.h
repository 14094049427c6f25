// TControl: a thin wrapper over a child window of a form. The form forwards
// the control's WM_COMMAND and WM_NOTIFY to it, so each control fires its own
// events. The child window belongs to the form's window and goes with it.
// Places and sizes given at creation are of the 96-DPI layout; the control
// scales them for its form's DPI. Everything else is in the pixels of that
// DPI.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include "platform/Dpi.h"

class TForm;

using TNotifyEvent = std::function<void()>;

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class TControl {
public:
    TControl(TForm& parent, const char* windowClass, const std::string& text, DWORD style, const TBounds& bounds,
             DWORD exStyle = 0);
    TControl(HWND parent, HFONT font, const char* windowClass, const std::string& text, DWORD style,
             const TBounds& bounds, DWORD exStyle = 0);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const noexcept { return window_; }
    static TControl* FromHandle(HWND window) noexcept;
    // The DPI the control is laid out for: its form's.
    UINT Dpi() const noexcept { return dpi_; }
    // A length of the 96-DPI layout at the control's DPI.
    int Scaled(int designPixels) const noexcept;

    TBounds Bounds() const;
    void SetBounds(const TBounds& bounds);
    bool Visible() const noexcept;
    void SetVisible(bool visible);
    bool Enabled() const noexcept;
    void SetEnabled(bool enabled);
    void SetFocus();
    bool Focused() const noexcept;
    std::string Text() const;
    void SetText(const std::string& text);

    // A notification code of WM_COMMAND sent by this control.
    virtual void Command(WORD /*code*/) {}
    virtual bool Notify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    // WM_CTLCOLORSTATIC for this control; return true with a brush in result
    // to paint it in colours of its own.
    virtual bool ColorStatic(HDC /*dc*/, LRESULT& /*result*/) { return false; }
    // The form moved to a monitor of another DPI: the control scales its
    // place and size from its old DPI to the form's and takes the form's font.
    virtual void ChangeDpi(const TForm& form);

protected:
    // Calls an event through the application's guard, when assigned.
    static void Fire(const TNotifyEvent& event);
    // The bounds scaled from one DPI to another, edge by edge, so that
    // controls that meet still meet.
    static TBounds Rescaled(const TBounds& bounds, UINT fromDpi, UINT toDpi) noexcept;
    void SetDpi(UINT dpi) noexcept { dpi_ = dpi; }

private:
    void Create(HWND parent, HFONT font, const char* windowClass, const std::string& text, DWORD style,
                const TBounds& bounds, DWORD exStyle);
    HWND window_ = nullptr;
    UINT dpi_ = kDesignDpi;
};
