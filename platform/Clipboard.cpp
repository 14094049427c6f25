#include "platform/Clipboard.h"
#include "platform/Handles.h"

namespace {

// Closes the clipboard however the copy ends.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) noexcept : open_(OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool Open() const noexcept { return open_; }

private:
    bool open_;
};

}  // namespace

bool SetClipboardText(HWND owner, const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length = size > 0 ? MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0) : 0;
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
    if (!memory) return false;
    auto* wide = static_cast<wchar_t*>(GlobalLock(memory.get()));
    if (!wide) return false;
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide, length);
    wide[length] = L'\0';
    GlobalUnlock(memory.get());

    const OpenedClipboard clipboard(owner);
    if (!clipboard.Open() || !EmptyClipboard()) return false;
    // Once set, the memory is the system's.
    if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
    memory.release();
    return true;
}
