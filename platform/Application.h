// The application object: owns the program's forms, runs the message loop and
// shows every error that leaves an event handler.
#pragma once
#include <windows.h>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "platform/Dpi.h"
#include "platform/Handles.h"
#include "platform/ModalHost.h"

class TForm;

enum class TCursor { crDefault, crHourGlass };

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize(HINSTANCE instance);
    HINSTANCE Instance() const noexcept { return instance_; }

    std::string Title = "Halvorn";
    bool ShowMainForm = true;

    // Creates a form owned by the application and points slot at it until the
    // form is destroyed. The first form created is the main form. The form's
    // creation handler runs before this returns.
    template <typename F, typename... Args>
    F& CreateForm(F*& slot, Args&&... args) {
        auto form = std::make_unique<F>(std::forward<Args>(args)...);
        F& ref = *form;
        slot = &ref;
        Adopt(std::move(form), [&slot]() noexcept { slot = nullptr; });
        return ref;
    }
    TForm* MainForm() const noexcept;
    // Destroys the forms, last created first, and clears their slots.
    void DestroyForms() noexcept;

    // Runs the message loop until Terminate.
    void Run();
    // Handles one waiting message; when none waits, idles until one arrives and
    // leaves it in the queue.
    void HandleMessage();
    // Handles every message that is waiting.
    void ProcessMessages();
    // Handles one waiting message; false when none waits.
    bool ProcessMessage();
    void Terminate() noexcept;
    bool Terminated() const noexcept { return terminated_; }
    void BringToFront() noexcept;

    // Runs an event handler; an error that leaves it is shown in the standard
    // error box and goes no further.
    void Guard(const std::function<void()>& handler) noexcept;
    void ShowException(const std::string& message) noexcept;
    // True while the standard error box is open.
    bool ShowingException() const noexcept { return showingException_ > 0; }

    // All modal message boxes go through here.
    int ShowModalMessage(const std::string& text, const std::string& caption, UINT type);
    TModalHost& ModalHost() noexcept { return *modalHost_; }
    // Replaces the modal host and hands back the one it replaces.
    std::unique_ptr<TModalHost> SetModalHost(std::unique_ptr<TModalHost> host);

    // The font of every form, its controls and the folder browser's extra
    // button, drawn for a DPI: one object per DPI, made when first asked for
    // and released with the application, so a window that moves to another
    // monitor can go back to the font it had.
    HFONT Font(UINT dpi = kDesignDpi);

    TCursor ScreenCursor() const noexcept { return cursor_; }
    void SetScreenCursor(TCursor cursor) noexcept;
    HCURSOR CurrentCursorHandle() const noexcept;

private:
    void Adopt(std::unique_ptr<TForm> form, std::function<void()> clearSlot);

    struct OwnedForm {
        std::unique_ptr<TForm> form;
        // Points the form's slot away from it once the form is gone.
        std::function<void()> clearSlot;
    };
    HINSTANCE instance_ = nullptr;
    std::vector<OwnedForm> forms_;
    bool terminated_ = false;
    int showingException_ = 0;
    std::unique_ptr<TModalHost> modalHost_;
    std::vector<std::pair<UINT, UniqueGdiObject>> fonts_;
    TCursor cursor_ = TCursor::crDefault;
};

// The program's one application object.
TApplication& Application();
