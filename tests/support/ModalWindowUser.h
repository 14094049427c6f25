// Driving a real modal window (a message box, the shell's folder dialog, a
// popup menu) that holds the test's thread in its own message loop: a second
// thread plays the user, with bounded waits throughout.
#pragma once
#include <windows.h>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A bounded poll for a thread that has no messages to pump.
bool PollUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// From construction on, a second thread waits for find to return the window,
// runs the script on it and makes sure the window closes, so that the modal
// loop on the test's thread ends even when the script could not end it.
class ModalWindowUser {
public:
    ModalWindowUser(std::function<HWND()> find, std::function<void(HWND)> script);
    ~ModalWindowUser();
    ModalWindowUser(const ModalWindowUser&) = delete;
    ModalWindowUser& operator=(const ModalWindowUser&) = delete;

    // Waits for the second thread to finish.
    void Join();
    // True once the window was found.
    bool FoundWindow() const { return found_; }

private:
    void Play(const std::function<HWND()>& find, const std::function<void(HWND)>& script);

    std::atomic<bool> found_{false};
    std::thread thread_;
};

// An item of a popup menu as the system shows it.
struct ShownMenuItem {
    std::wstring Caption;
    bool Greyed = false;
    bool operator==(const ShownMenuItem&) const = default;
};

// Opens a popup menu of the owner window by calling open, reads its items
// once it shows (and where it shows, when asked) and closes it again.
std::vector<ShownMenuItem> ReadPopupMenu(HWND owner, const std::function<void()>& open, RECT* shownAt = nullptr);
