#include "browse/BrowseFolder.h"
#include "browse/PathShortening.h"
#include "platform/Application.h"
#include "platform/Dpi.h"
#include "platform/Files.h"
#include "platform/Form.h"
#include "platform/Handles.h"
#include "platform/ScopeExit.h"

namespace {

struct ItemIdListTraits {
    using handle_type = PIDLIST_ABSOLUTE;
    static PIDLIST_ABSOLUTE invalid() noexcept { return nullptr; }
    static bool valid(PIDLIST_ABSOLUTE h) noexcept { return h != nullptr; }
    static void close(PIDLIST_ABSOLUTE h) noexcept { CoTaskMemFree(h); }
};
using UniqueItemIdList = UniqueHandle<ItemIdListTraits>;

constexpr int kStatusPathLimit = 35;

// The item's file-system path; false for an item without one.
bool PathOfItem(PCIDLIST_ABSOLUTE item, std::string& path) {
    char buffer[MAX_PATH + 1] = {};
    const bool found = item && SHGetPathFromIDListA(item, buffer);
    path = found ? buffer : "";
    return found;
}

}  // namespace

UINT BrowseInfoFlagBits(TBrowseInfoFlagSet flags) noexcept {
    UINT bits = 0;
    for (std::size_t ordinal = 0; ordinal < kBrowseInfoFlagValues.size(); ++ordinal)
        if (flags.Contains(static_cast<TBrowseInfoFlags>(ordinal))) bits |= kBrowseInfoFlagValues[ordinal];
    return bits;
}

TBrowseFolder::TBrowseFolder(TForm* owner) : owner_(owner), displayNameBuffer_(MAX_PATH, '\0') {}

HWND TBrowseFolder::OwnerWindow() const noexcept {
    if (owner_) return owner_->Handle();
    TForm* main = Application().MainForm();
    return main ? main->Handle() : nullptr;
}

bool TBrowseFolder::Execute() {
    const HWND owner = OwnerWindow();
    UniqueItemIdList root;
    if (RootFolder < kShellFolderIds.size() && kShellFolderIds[RootFolder] != kNoShellFolder) {
        PIDLIST_ABSOLUTE found = nullptr;
        TForm* main = Application().MainForm();
        if (SUCCEEDED(SHGetSpecialFolderLocation(main ? main->Handle() : nullptr,
                                                 static_cast<int>(kShellFolderIds[RootFolder]), &found)))
            root.reset(found);
    }

    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = root.get();
    info.pszDisplayName = displayNameBuffer_.data();
    info.lpszTitle = Title.c_str();
    info.ulFlags = BrowseInfoFlagBits(Flags);
    info.lpfn = &TBrowseFolder::BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    info.iImage = 0;

    // The extra button and the replaced window procedure go with the dialog,
    // also when an error passes.
    const ScopeExit dialogClosed([this]() noexcept {
        customButtonHandle_ = nullptr;
        dialogProc_ = nullptr;
    });
    UniqueItemIdList chosen(Application().ModalHost().BrowseForFolder(info));
    if (!chosen) return false;
    PathOfItem(chosen.get(), Directory);
    selectedPath_ = Directory;
    return true;
}

int CALLBACK TBrowseFolder::BrowseCallback(HWND dialog, UINT message, LPARAM param, LPARAM data) {
    auto* self = reinterpret_cast<TBrowseFolder*>(data);
    if (!self) return 0;
    // Nothing may leave a callback of the shell: errors are shown here.
    Application().Guard([&] {
        switch (message) {
        case BFFM_INITIALIZED: self->DialogInitialized(dialog); break;
        case BFFM_SELCHANGED: self->SelectionChanged(dialog, reinterpret_cast<PCIDLIST_ABSOLUTE>(param)); break;
        default: break;
        }
    });
    return 0;
}

void TBrowseFolder::DialogInitialized(HWND dialog) {
    CenterBrowseDialog(dialog);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The shell answers with a selection change, which sets the OK button and
    // the extra button's enabled state before the button is made.
    // The shell does not find a folder named with a trailing separator.
    std::string initial = Directory;
    std::vector<std::string> parts;
    if (SplitPath(initial, "\\", parts) > 2 && parts.back().empty()) initial.pop_back();
    if (DirectoryExists(initial)) SelectInitialFolder(dialog, initial);
    if (CustomButtonVisible) CreateCustomButton(dialog);
    if (OnInitialized) OnInitialized(*this, dialog);
}

void TBrowseFolder::SelectInitialFolder(HWND dialog, const std::string& folder) {
    // Wine's dialog finds the folder by comparing item IDs, which carry each
    // folder's last access time to two seconds. Its look-up of the path reads
    // the folders on the way after taking their IDs, so a folder changed since
    // it was last read gets a new access time before the tree takes its ID:
    // the first request misses where the two times fall in different
    // two-second steps. A folder read once keeps its access time until it
    // changes again, so the same request again finds it. Where the first
    // request finds it, nothing is asked twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const unsigned changesBefore = selectionChanges_;
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
        if (selectionChanges_ != changesBefore && lstrcmpiA(selectedPath_.c_str(), folder.c_str()) == 0) return;
    }
}

void TBrowseFolder::SelectionChanged(HWND dialog, PCIDLIST_ABSOLUTE item) {
    ++selectionChanges_;
    const bool hasPath = PathOfItem(item, selectedPath_);
    if (ShowPathInStatusArea) {
        const std::string status = ShortenPath(selectedPath_, "\\", "...", kStatusPathLimit);
        SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(status.c_str()));
    }
    SendMessageA(dialog, BFFM_ENABLEOK, 0, hasPath ? 1 : 0);
    if (SyncCustomButton) SetCustomButtonEnabled(hasPath);
    if (OnSelectionChanged) {
        const std::string path = selectedPath_;
        OnSelectionChanged(*this, dialog, item, path);
    }
}

void TBrowseFolder::CenterBrowseDialog(HWND dialog) {
    RECT foreground{};
    HWND front = GetForegroundWindow();
    // Without a foreground window to measure, the screen stands in for it.
    if (!front || !GetWindowRect(front, &foreground)) GetWindowRect(GetDesktopWindow(), &foreground);
    RECT own{};
    if (!GetWindowRect(dialog, &own)) return;
    const int x = foreground.left + (foreground.right - foreground.left) / 2 - (own.right - own.left) / 2;
    const int y = foreground.top + (foreground.bottom - foreground.top) / 4;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TBrowseFolder::CreateCustomButton(HWND dialog) {
    // The system lays the dialog out for its monitor's DPI; the button's
    // place and size are given at 96.
    const UINT dpi = WindowDpi(dialog);
    HWND button = CreateWindowExA(0, "BUTTON", customButtonCaption_.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, ScaleForDpi(12, dpi),
                                  ScaleForDpi(270, dpi), ScaleForDpi(customButtonWidth_, dpi), ScaleForDpi(23, dpi),
                                  dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCustomButtonId)),
                                  Application().Instance(), nullptr);
    if (!button) return;
    PostMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(Application().Font(dpi)), 1);
    EnableWindow(button, customButtonEnabled_);
    // The dialog's own procedure is kept and handed every message the extra
    // button does not need, so whatever the shell does in it still happens.
    dialogProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TBrowseFolder::BrowseDialogWndProc)));
    customButtonHandle_ = button;
}

LRESULT CALLBACK TBrowseFolder::BrowseDialogWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TBrowseFolder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_COMMAND && (wParam & 0xFF) == kCustomButtonId) {
        if (self && self->OnCustomButtonClick)
            Application().Guard([&] { self->OnCustomButtonClick(*self, window); });
        return 0;
    }
    if (self && self->dialogProc_) return CallWindowProcA(self->dialogProc_, window, message, wParam, lParam);
    return DefDlgProcA(window, message, wParam, lParam);
}

void TBrowseFolder::SetCustomButtonEnabled(bool enabled) {
    customButtonEnabled_ = enabled;
    if (customButtonHandle_ && IsWindow(customButtonHandle_)) EnableWindow(customButtonHandle_, enabled);
}

void TBrowseFolder::SetCustomButtonCaption(const std::string& caption) {
    customButtonCaption_ = caption;
    if (customButtonHandle_ && IsWindow(customButtonHandle_)) SetWindowTextA(customButtonHandle_, caption.c_str());
}

void TBrowseFolder::SetCustomButtonWidth(int width) { customButtonWidth_ = width > 0 ? width : kDefaultCustomButtonWidth; }
