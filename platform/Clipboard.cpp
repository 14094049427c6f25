/*
 * Replaces the clipboard's content with one Unicode text. The text is widened and copied into
 * global memory before the clipboard is opened, so a failure there leaves the old content in
 * place. A guard object then closes the clipboard on whichever path the copy returns.
 */
#include "platform/Clipboard.h"
#include <algorithm>
#include "platform/CodePage.h"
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
    const std::wstring wide = Widen(text);
    // SetClipboardData needs moveable memory; the extra character is the terminating null, which
    // the copy below includes.
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t)));
    if (!memory) return false;
    auto* locked = static_cast<wchar_t*>(GlobalLock(memory.get()));
    if (!locked) return false;
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, locked);
    GlobalUnlock(memory.get());

    const OpenedClipboard clipboard(owner);
    if (!clipboard.Open() || !EmptyClipboard()) return false;
    // Once set, the memory is the system's.
    if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
    memory.release();
    return true;
}
