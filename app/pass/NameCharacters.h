// The one rule for the characters a file name may hold when it is handed to
// the system's calls.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

// The ASCII characters that the system's look-up of a name takes as
// themselves: no control character, separator, stream or wildcard. File
// servers and Unix file systems allow names with the others, which cannot be
// opened, and on a command line such a name brings arguments of its own.
inline constexpr auto kNameCharacters = [] {
    std::array<bool, 0x80> usable{};
    for (int c = 0x20; c < 0x80; ++c) usable[static_cast<size_t>(c)] = true;
    for (char c : std::string_view("\\/:*?\"<>|")) usable[static_cast<size_t>(c)] = false;
    return usable;
}();

// Any character outside ASCII may stand in a name.
template <typename Char>
constexpr bool IsNameCharacter(Char c) {
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    return code >= 0x80 || kNameCharacters[code];
}
