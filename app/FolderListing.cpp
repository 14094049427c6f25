#include "app/FolderListing.h"
#include <cstring>
#include <string_view>

namespace {

// The name in the system's wide characters, as the file system receives a
// name given through the 8-bit calls.
std::wstring Widen(std::string_view name) {
    if (name.empty()) return {};
    const int size = static_cast<int>(name.size());
    std::wstring wide(static_cast<size_t>(size), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), size);
    wide.resize(static_cast<size_t>(length > 0 ? length : 0));
    return wide;
}

// Folds letter case as the file system does when it compares names: with the
// system's own upper-case mapping, for every character it maps, so that two
// names the file system takes for one give one key. Empty when the system
// cannot map the name.
std::wstring Fold(std::wstring name) {
    bool ascii = true;
    for (wchar_t& c : name) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - (L'a' - L'A'));
    }
    if (ascii) return name;
    const int size = static_cast<int>(name.size());
    std::wstring folded(static_cast<size_t>(size), L'\0');
    const int length =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), size, folded.data(), size, nullptr, nullptr, 0);
    if (length != size) return {};
    return folded;
}

bool IsDeviceName(const std::wstring& folded) {
    std::wstring_view base(folded);
    base = base.substr(0, base.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
    return base.size() == 4 && (base.substr(0, 3) == L"COM" || base.substr(0, 3) == L"LPT") && base[3] >= L'1' &&
           base[3] <= L'9';
}

// Whether the system's look-up of this name in a folder is the plain search
// for one entry of that name: no separator, stream or wildcard, no trailing
// dot or blank (which the system strips), no device name.
bool IsPlainName(const std::wstring& folded) {
    if (folded.empty() || folded.back() == L'.' || folded.back() == L' ') return false;
    for (wchar_t c : folded)
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    return !IsDeviceName(folded);
}

}  // namespace

void FolderListing::Add(const WIN32_FIND_DATAA& entry) {
    const std::string_view name = entry.cFileName;
    if (name == "." || name == "..") return;
    const bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link is looked up as what it points to on some systems and as itself
    // on others.
    const bool sure = !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    AddName(entry.cFileName, directory, sure);
    if (entry.cAlternateFileName[0] != '\0') AddName(entry.cAlternateFileName, directory, sure);
    ++listed_;
}

void FolderListing::AddName(const char* name, bool directory, bool sure) {
    // A character the 8-bit name cannot hold is listed as "?": the real name
    // is unknown.
    const std::wstring key = Fold(Widen(name));
    if (key.empty() || std::strchr(name, '?')) {
        namesUnsure_ = true;
        return;
    }
    Entry& found = entries_[key];
    // A long name and its own short alias are one file.
    if (found.Listed == listed_) return;
    ++found.Matches;
    found.Listed = listed_;
    found.Directory = directory;
    found.Sure = found.Sure && sure;
}

bool FolderListing::FileExists(const std::string& folder, const std::string& name, TFileCalls* calls) const {
    const std::wstring key = Fold(Widen(name));
    auto ask = [&] { return ::FileExists(folder + name, calls); };
    if (!IsPlainName(key) || folder.size() + name.size() >= MAX_PATH) return ask();
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        // A short alias is only known for the entries that were listed with one.
        if (namesUnsure_ || key.find(L'~') != std::wstring::npos) return ask();
        return false;
    }
    const Entry& entry = found->second;
    if (!entry.Sure || entry.Matches != 1) return ask();
    return !entry.Directory;
}

void FolderListing::Forget(const std::string& name) {
    const std::wstring key = Fold(Widen(name));
    if (!key.empty()) entries_[key].Sure = false;
}
