#include "app/pass/FolderListing.h"
#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include "app/pass/NameCharacters.h"
#include "platform/CodePage.h"

namespace {

// An ASCII character's key: a letter in upper case.
template <typename Char>
char FoldedAscii(Char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

// The key of a name with a character outside ASCII; see FoldKey.
bool FoldWideKey(std::wstring_view name, std::string& key) {
    key.clear();
    const int length = static_cast<int>(name.size());
    std::wstring folded(name.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), length, folded.data(), length, nullptr,
                      nullptr, 0) != length)
        return false;
    for (wchar_t c : folded) {
        if (c >= 0x80) {
            key.assign(1, '\x01');
            key.append(reinterpret_cast<const char*>(folded.data()), folded.size() * sizeof(wchar_t));
            return true;
        }
    }
    // Folded into ASCII alone (a long s is an S): the key of that ASCII name.
    key.resize(folded.size());
    std::transform(folded.begin(), folded.end(), key.begin(), FoldedAscii<wchar_t>);
    return true;
}

// Makes key the key of a name: its letters folded as the file system folds
// them when it compares names, with the system's own upper-case mapping for
// every character it maps, so that two names the file system takes for one
// give one key. A name all in ASCII after folding is its own bytes; any
// other is marked and held as its wide characters. False, with key empty,
// when the name cannot be folded.
bool FoldKey(std::wstring_view name, std::string& key) {
    // Most names are ASCII: they are folded in the look that finds it out.
    key.resize(name.size());
    char* out = key.data();
    for (wchar_t c : name) {
        if (c >= 0x80) return FoldWideKey(name, key);
        *out++ = FoldedAscii(c);
    }
    return !key.empty();
}

bool IsDeviceName(std::string_view key) {
    std::string_view base = key.substr(0, key.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.substr(0, 3) == "COM" || base.substr(0, 3) == "LPT") && base[3] >= '1' &&
           base[3] <= '9';
}

// Whether the system's look-up of this name in a folder is the plain search
// for one entry of that name: plain characters only, no trailing dot or
// blank (which the system strips), no device name. Checked character by
// character: in a double-byte code page the second byte of a character may
// be a "\" or a "|".
template <typename Char>
bool IsPlainName(std::basic_string_view<Char> name, std::string_view key) {
    if (key.empty() || name.empty() || name.back() == '.' || name.back() == ' ') return false;
    for (Char c : name)
        if (!IsNameCharacter(c)) return false;
    return !IsDeviceName(key);
}

// What one look at a name the program asks about finds, its key made.
struct AskedName {
    bool Keyed = false;  // false: the name cannot be folded, the key is empty
    bool Plain = false;  // see IsPlainName
    bool Tilde = false;  // the key holds a "~": it may be a short alias
};

// A name with a byte outside ASCII, as the file system receives it through
// the 8-bit calls: widened first; no valid text, no key.
AskedName FoldAskedWideName(std::string_view name, std::string& key) {
    AskedName asked;
    const std::wstring wide = Widen(name, CP_ACP, MB_ERR_INVALID_CHARS);
    if (wide.empty() || !FoldKey(wide, key)) {
        key.clear();
        return asked;
    }
    asked.Keyed = true;
    asked.Plain = IsPlainName(std::wstring_view(wide), key);
    asked.Tilde = key.find('~') != std::string::npos;
    return asked;
}

// Makes key the key of a name the program asks about. An ASCII name, as
// nearly every one is, is folded and looked at in one go.
AskedName FoldAskedName(std::string_view name, std::string& key) {
    AskedName asked;
    bool plainCharacters = true;
    key.resize(name.size());
    char* out = key.data();
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return FoldAskedWideName(name, key);
        plainCharacters = plainCharacters && IsNameCharacter(c);
        asked.Tilde = asked.Tilde || c == '~';
        *out++ = FoldedAscii(c);
    }
    asked.Keyed = !key.empty();
    asked.Plain = asked.Keyed && plainCharacters && name.back() != '.' && name.back() != ' ' && !IsDeviceName(key);
    return asked;
}

}  // namespace

void FolderListing::Add(std::wstring_view name, std::wstring_view alias, DWORD attributes) {
    if (name == L"." || name == L"..") return;
    if (FoldKey(name, key_))
        AddName(names_, key_, listed_, attributes);
    else
        namesUnsure_ = true;
    if (!alias.empty()) {
        aliases_.push_back(
            {static_cast<uint32_t>(aliasNames_.size()), static_cast<uint32_t>(alias.size()), listed_, attributes});
        aliasNames_.append(alias);
    }
    ++listed_;
}

void FolderListing::AddName(NameIndex& index, const std::string& key, int listed, DWORD attributes) {
    NameIndex::Entry& found = index.Get(key);
    // A long name and its own short alias are one file.
    if (found.Listed == listed) return;
    ++found.Matches;
    found.Listed = listed;
    found.Directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link is looked up as what it points to on some systems and as itself
    // on others.
    found.Sure = found.Sure && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

NameIndex& FolderListing::Aliases() {
    if (!aliasesIndexed_) {
        aliasesIndexed_ = true;
        std::string key;
        for (const Alias& alias : aliases_) {
            if (FoldKey(std::wstring_view(aliasNames_).substr(alias.Offset, alias.Length), key))
                AddName(aliasIndex_, key, alias.Listed, alias.Attributes);
            else
                namesUnsure_ = true;
        }
    }
    return aliasIndex_;
}

bool FolderListing::FileExists(const std::string& folder, const std::string& name, TFileCalls* calls) {
    auto ask = [&] { return ::FileExists(folder + name, calls); };
    const AskedName asked = FoldAskedName(name, key_);
    // A path too long for the file system's 8-bit look-up is answered from
    // the listing too: asked, the file system would call every such file
    // missing, and its report would be launched again on every pass.
    if (!asked.Keyed || !asked.Plain) return ask();
    const NameIndex::Entry* found = names_.Find(key_);
    // A name not listed may be a short alias. The system makes aliases with a
    // "~", so only a name with one may be both one entry's name and another's
    // alias.
    const NameIndex::Entry* alias = nullptr;
    if (!found || asked.Tilde) alias = Aliases().Find(key_);
    if (!found && !alias) return namesUnsure_ ? ask() : false;
    const NameIndex::Entry* entry = found ? found : alias;
    if (found && alias && alias->Listed != entry->Listed) return ask();
    if (!entry->Sure || entry->Matches != 1) return ask();
    return !entry->Directory;
}

void FolderListing::Forget(const std::string& name) {
    if (FoldAskedName(name, key_).Keyed) names_.Get(key_).Sure = false;
}

bool FolderListing::IsAnotherEntrysAlias(const std::string& name) {
    if (name.find('~') == std::string::npos) return false;
    if (!FoldAskedName(name, key_).Keyed) return false;
    const NameIndex::Entry* found = names_.Find(key_);
    if (found && found->Listed >= 0) return false;
    return Aliases().Find(key_) != nullptr;
}
