// Owning wrappers for the Win32 handles the program uses.
#pragma once
#include <windows.h>
#include <utility>

// Holds one handle and closes it when the holder goes. Ownership can be moved but not copied, so
// no two holders close the same handle. Traits supplies the handle type, the value that stands for
// empty, the test for a usable handle and the call that closes it; close is reached only for
// handles that pass valid.
template <typename Traits>
class UniqueHandle {
public:
    using handle_type = typename Traits::handle_type;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(handle_type h) noexcept : handle_(h) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    // The source is emptied before the old handle here is closed, so the moved handle has one
    // owner throughout.
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    // The handle stays owned here; a caller must not close it.
    handle_type get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Traits::valid(handle_); }
    // The caller takes over the duty to close the returned handle.
    handle_type release() noexcept { return std::exchange(handle_, Traits::invalid()); }
    // The old handle is closed before the new one is stored, so h must not be the handle already
    // held. With a window, messages sent during DestroyWindow still see the old handle through
    // get().
    void reset(handle_type h = Traits::invalid()) noexcept {
        if (Traits::valid(handle_)) Traits::close(handle_);
        handle_ = h;
    }

private:
    handle_type handle_ = Traits::invalid();
};

struct RegKeyTraits {
    using handle_type = HKEY;
    static HKEY invalid() noexcept { return nullptr; }
    static bool valid(HKEY h) noexcept { return h != nullptr; }
    static void close(HKEY h) noexcept { RegCloseKey(h); }
};
struct ModuleTraits {
    using handle_type = HMODULE;
    static HMODULE invalid() noexcept { return nullptr; }
    static bool valid(HMODULE h) noexcept { return h != nullptr; }
    static void close(HMODULE h) noexcept { FreeLibrary(h); }
};
struct FindTraits {
    using handle_type = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool valid(HANDLE h) noexcept { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void close(HANDLE h) noexcept { FindClose(h); }
};
// CreateFile reports failure with INVALID_HANDLE_VALUE, many other calls with null. Both count as
// empty, so either result can be wrapped directly and tested.
struct KernelTraits {
    using handle_type = HANDLE;
    static HANDLE invalid() noexcept { return nullptr; }
    static bool valid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
// DestroyWindow works only on the thread that created the window, so the holder must be reset or
// destroyed there.
struct WindowTraits {
    using handle_type = HWND;
    static HWND invalid() noexcept { return nullptr; }
    static bool valid(HWND h) noexcept { return h != nullptr; }
    static void close(HWND h) noexcept { DestroyWindow(h); }
};
struct GdiTraits {
    using handle_type = HGDIOBJ;
    static HGDIOBJ invalid() noexcept { return nullptr; }
    static bool valid(HGDIOBJ h) noexcept { return h != nullptr; }
    static void close(HGDIOBJ h) noexcept { DeleteObject(h); }
};
// For icons the program made, such as copies from CopyImage; shared icons from LoadIcon are not to
// be destroyed.
struct IconTraits {
    using handle_type = HICON;
    static HICON invalid() noexcept { return nullptr; }
    static bool valid(HICON h) noexcept { return h != nullptr; }
    static void close(HICON h) noexcept { DestroyIcon(h); }
};
struct MenuTraits {
    using handle_type = HMENU;
    static HMENU invalid() noexcept { return nullptr; }
    static bool valid(HMENU h) noexcept { return h != nullptr; }
    static void close(HMENU h) noexcept { DestroyMenu(h); }
};
struct GlobalTraits {
    using handle_type = HGLOBAL;
    static HGLOBAL invalid() noexcept { return nullptr; }
    static bool valid(HGLOBAL h) noexcept { return h != nullptr; }
    static void close(HGLOBAL h) noexcept { GlobalFree(h); }
};

using UniqueHKey = UniqueHandle<RegKeyTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueFind = UniqueHandle<FindTraits>;
using UniqueKernelHandle = UniqueHandle<KernelTraits>;
using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueGdiObject = UniqueHandle<GdiTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueGlobal = UniqueHandle<GlobalTraits>;
