/*
 * Plays the user of a modal window from a second thread, because the thread that opens such a
 * window is held in its loop. The thread polls for the window, runs the script on it and cancels
 * it if it stays open. ReadPopupMenu uses this to read a menu and close it without a choice.
 */
#include "support/ModalWindowUser.h"
#include "support/WaitBound.h"

namespace {
constexpr DWORD kFindTimeoutMs = 20000;
constexpr DWORD kCloseTimeoutMs = 5000;
}  // namespace

// The condition is tested before the deadline, so it runs at least once. The wait only sleeps and
// handles no messages.
bool PollUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + WaitBound(timeoutMs);
    while (!condition()) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
    return true;
}

ModalWindowUser::ModalWindowUser(std::function<HWND()> find, std::function<void(HWND)> script)
    : thread_([this, find = std::move(find), script = std::move(script)] { Play(find, script); }) {}

// Destroying a thread that is still joinable would end the program.
ModalWindowUser::~ModalWindowUser() { Join(); }

void ModalWindowUser::Join() {
    if (thread_.joinable()) thread_.join();
}

void ModalWindowUser::Play(const std::function<HWND()>& find, const std::function<void(HWND)>& script) {
    HWND window = nullptr;
    // The condition stores the handle it finds; after a timeout it is null, and found_ stays
    // unset.
    PollUntil([&] { return (window = find()) != nullptr; }, kFindTimeoutMs);
    if (!window) return;
    found_ = true;
    script(window);
    // A window the script left open is cancelled, as Esc would.
    if (!PollUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, kCloseTimeoutMs))
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

std::vector<ShownMenuItem> ReadPopupMenu(HWND owner, const std::function<void()>& open, RECT* shownAt) {
    std::vector<ShownMenuItem> items;
    // The menu runs its own modal loop: a second thread plays the user.
    ModalWindowUser user(
        [] {
            HWND menuWindow = FindWindowA("#32768", nullptr);
            return menuWindow && IsWindowVisible(menuWindow) ? menuWindow : nullptr;
        },
        [&](HWND menuWindow) {
            auto menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
            // A failed count is -1, so the loop does not run.
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                wchar_t text[128] = {};
                GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
                items.push_back({text, (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0});
            }
            if (shownAt) GetWindowRect(menuWindow, shownAt);
            // Ends the menu's loop, so that open() returns.
            PostMessageA(owner, WM_CANCELMODE, 0, 0);
        });
    open();
    // The other thread fills `items`, so it must end first.
    user.Join();
    return items;
}
