#include "app/FolderListing.h"
#include <string_view>

namespace {

// The key of a name: its letters folded as the file system folds them when it
// compares names, with the system's own upper-case mapping for every
// character it maps, so that two names the file system takes for one give one
// key. A name all in ASCII after folding is its own bytes; any other is
// marked and held as its wide characters. Empty when the name cannot be
// folded.
std::string Key(std::wstring_view name) {
    std::string key;
    key.reserve(name.size());
    for (wchar_t c : name) {
        if (c >= 0x80) break;
        key += static_cast<char>(c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c);
    }
    if (key.size() == name.size()) return key;

    const int length = static_cast<int>(name.size());
    std::wstring folded(name.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), length, folded.data(), length, nullptr,
                      nullptr, 0) != length)
        return {};
    for (wchar_t c : folded) {
        if (c >= 0x80) {
            key.assign(1, '\x01');
            key.append(reinterpret_cast<const char*>(folded.data()), folded.size() * sizeof(wchar_t));
            return key;
        }
    }
    // Folded into ASCII alone (a long s is an S): the key of that ASCII name.
    key.clear();
    for (wchar_t c : folded) key += static_cast<char>(c);
    return key;
}

// A name the program asks about, in the user's code page, as the file system
// receives it through the 8-bit calls. Empty when it is no valid text.
std::wstring Widen(std::string_view name) {
    bool ascii = true;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) return std::wstring(name.begin(), name.end());
    const int size = static_cast<int>(name.size());
    std::wstring wide(name.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), size);
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return wide;
}

std::string Key(std::string_view name) {
    const std::wstring wide = Widen(name);
    return wide.empty() ? std::string() : Key(std::wstring_view(wide));
}

bool IsDeviceName(std::string_view key) {
    std::string_view base = key.substr(0, key.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.substr(0, 3) == "COM" || base.substr(0, 3) == "LPT") && base[3] >= '1' &&
           base[3] <= '9';
}

// Whether the system's look-up of this name in a folder is the plain search
// for one entry of that name: no separator, stream or wildcard, no trailing
// dot or blank (which the system strips), no device name. Checked character
// by character: in a double-byte code page the second byte of a character
// may be a "\" or a "|".
bool IsPlainName(std::wstring_view name, std::string_view key) {
    if (key.empty() || name.empty() || name.back() == L'.' || name.back() == L' ') return false;
    for (wchar_t c : name)
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    return !IsDeviceName(key);
}

}  // namespace

void FolderListing::Add(const WIN32_FIND_DATAW& entry) {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L"..") return;
    const std::string key = Key(name);
    if (key.empty())
        namesUnsure_ = true;
    else
        AddName(names_, key, listed_, entry.dwFileAttributes);
    if (entry.cAlternateFileName[0] != L'\0') aliases_.push_back({entry.cAlternateFileName, listed_, entry.dwFileAttributes});
    ++listed_;
}

void FolderListing::AddName(Index& index, const std::string& key, int listed, DWORD attributes) {
    Entry& found = index[key];
    // A long name and its own short alias are one file.
    if (found.Listed == listed) return;
    ++found.Matches;
    found.Listed = listed;
    found.Directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link is looked up as what it points to on some systems and as itself
    // on others.
    found.Sure = found.Sure && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

const FolderListing::Index& FolderListing::Aliases() {
    if (!aliasesIndexed_) {
        aliasesIndexed_ = true;
        for (const Alias& alias : aliases_) {
            const std::string key = Key(std::wstring_view(alias.Name));
            if (key.empty())
                namesUnsure_ = true;
            else
                AddName(aliasIndex_, key, alias.Listed, alias.Attributes);
        }
    }
    return aliasIndex_;
}

bool FolderListing::FileExists(const std::string& folder, const std::string& name, TFileCalls* calls) {
    auto ask = [&] { return ::FileExists(folder + name, calls); };
    const std::wstring wide = Widen(name);
    const std::string key = wide.empty() ? std::string() : Key(std::wstring_view(wide));
    // A path too long for the file system's 8-bit look-up is answered from
    // the listing too: asked, the file system would call every such file
    // missing, and its report would be launched again on every pass.
    if (!IsPlainName(wide, key)) return ask();
    const auto found = names_.find(key);
    // A name not listed may be a short alias. The system makes aliases with a
    // "~", so only a name with one may be both one entry's name and another's
    // alias.
    const Entry* alias = nullptr;
    if (found == names_.end() || key.find('~') != std::string::npos) {
        const Index& aliases = Aliases();
        const auto foundAlias = aliases.find(key);
        if (foundAlias != aliases.end()) alias = &foundAlias->second;
    }
    if (found == names_.end() && !alias) return namesUnsure_ ? ask() : false;
    const Entry* entry = found != names_.end() ? &found->second : alias;
    if (found != names_.end() && alias && alias->Listed != entry->Listed) return ask();
    if (!entry->Sure || entry->Matches != 1) return ask();
    return !entry->Directory;
}

void FolderListing::Forget(const std::string& name) {
    const std::string key = Key(std::string_view(name));
    if (!key.empty()) names_[key].Sure = false;
}

bool FolderListing::IsAnotherEntrysAlias(const std::string& name) {
    if (name.find('~') == std::string::npos) return false;
    const std::string key = Key(std::string_view(name));
    if (key.empty()) return false;
    const auto found = names_.find(key);
    if (found != names_.end() && found->second.Listed >= 0) return false;
    return Aliases().count(key) != 0;
}
