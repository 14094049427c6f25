/*
 * Turns a name from the wide directory search into code page bytes, and only when they stand for
 * exactly the same characters. TakeFoundName tries the long name, then the short alias; each must
 * pass the character rule before it is spelt. Spelling goes from the cheapest check to the
 * dearest: an ASCII copy, a strict conversion, then a conversion there and back. TSkippedNames
 * remembers, by folder and wide name, what has been told.
 */
#include "app/pass/FoundNames.h"
#include <algorithm>
#include "app/pass/NameCharacters.h"
#include "platform/CodePage.h"
#include "platform/PathKey.h"

namespace {

bool IsAscii(std::wstring_view name) {
    for (wchar_t c : name)
        if (c >= 0x80) return false;
    return true;
}

// Code pages whose conversion takes neither WC_NO_BEST_FIT_CHARS nor the
// used-default flag (UTF-7, UTF-8, GB 18030, the ISO 2022 and ISCII ones):
// their spelling is checked by converting it back.
bool RoundTripsExactly(std::wstring_view name, UINT codePage, std::string& spelt) {
    // Only UTF-8 and GB 18030 accept this flag; with it a lone surrogate fails instead of turning
    // into a replacement character.
    const DWORD flags = codePage == CP_UTF8 || codePage == 54936 ? WC_ERR_INVALID_CHARS : 0;
    std::string bytes = Narrow(name, codePage, flags);
    if (bytes.empty() || Widen(bytes, codePage, MB_ERR_INVALID_CHARS) != name) return false;
    spelt = std::move(bytes);
    return true;
}

// A usable ASCII name, as nearly every name is, spelt in the one look that
// finds it out; false for any other.
bool TakeUsableAscii(std::wstring_view name, std::string& spelt) {
    if (name.empty()) return false;
    // Written while still checking, so after false it may hold half a name: spelt counts only on
    // true.
    spelt.resize(name.size());
    char* out = spelt.data();
    for (wchar_t c : name) {
        if (c >= 0x80 || !IsNameCharacter(c)) return false;
        *out++ = static_cast<char>(c);
    }
    return true;
}

}  // namespace

bool SpellExactly(std::wstring_view name, UINT codePage, std::string& spelt) {
    // Every Windows code page spells ASCII as itself.
    if (IsAscii(name)) {
        spelt.assign(name.begin(), name.end());
        return true;
    }
    // Resolved first, so that RoundTripsExactly sees CP_UTF8 when that is the user's code page.
    if (codePage == CP_ACP) codePage = GetACP();
    const int length = static_cast<int>(name.size());
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, name.data(), length, nullptr, 0, nullptr,
                                         &usedDefault);
    if (size <= 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_FLAGS || error == ERROR_INVALID_PARAMETER)
            return RoundTripsExactly(name, codePage, spelt);
        return false;
    }
    // With best fit off, "Ł" in code page 1252 becomes the default character and sets this flag,
    // so the name is refused rather than spelt "L".
    if (usedDefault) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, name.data(), length, bytes.data(), size, nullptr,
                            &usedDefault) != size ||
        usedDefault)
        return false;
    spelt = std::move(bytes);
    return true;
}

std::string SpellAsNearAsCan(std::wstring_view name, UINT codePage) {
    std::string bytes = Narrow(name, codePage);
    if (bytes.empty()) return std::string(name.size(), '?');
    return bytes;
}

bool IsUsableFoundName(std::wstring_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), IsNameCharacter<wchar_t>);
}

FoundName TakeFoundName(const WIN32_FIND_DATAW& data, UINT codePage, std::string& name) {
    const std::wstring_view longName = data.cFileName, alias = data.cAlternateFileName;
    if (TakeUsableAscii(longName, name)) return FoundName::Taken;
    const bool longUsable = IsUsableFoundName(longName);
    if (longUsable && SpellExactly(longName, codePage, name)) return FoundName::Taken;
    // A volume without short names gives an empty alias, which fails the usable test; a usable
    // long name then ends as OutsideCodePage.
    if (IsUsableFoundName(alias) && SpellExactly(alias, codePage, name)) return FoundName::Taken;
    return longUsable ? FoundName::OutsideCodePage : FoundName::Unusable;
}

std::string TSkippedNames::Key(const std::string& folder, std::wstring_view name) {
    std::string key = PathKey(folder);
    // The zero keeps folder and name from running together, and the raw wide bytes keep apart
    // names whose look-alikes are the same.
    key += '\0';
    key.append(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t));
    return key;
}

bool TSkippedNames::Told(const std::string& folder, std::wstring_view name) const {
    return told_.count(Key(folder, name)) != 0;
}

void TSkippedNames::NoteTold(const std::string& folder, std::wstring_view name) { told_.insert(Key(folder, name)); }
