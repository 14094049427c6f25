/*
 * Converts texts between a code page and UTF-16 through the system's calls. Widen allocates by an
 * upper bound and trims afterwards; Narrow asks for the exact size first and then converts.
 */
#include "platform/CodePage.h"

std::wstring Widen(std::string_view text, UINT codePage, DWORD flags) {
    // Every character takes at least one byte: the text's size is room enough.
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    const int length = size > 0 ? MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), size) : 0;
    // The two UTF-8 bytes of é give a length of 1, so the spare place is cut off; a failed call
    // gives 0 and so an empty text.
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return wide;
}

std::string Narrow(std::wstring_view text, UINT codePage, DWORD flags) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}
