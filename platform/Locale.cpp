/*
 * Converts numbers, dates and times between program values and text in the user's regional format,
 * and cuts text without splitting a character. The settings are asked of Windows on each call and
 * nothing is kept between calls. TryStrToFloat relies on DecimalSeparator never being empty.
 */
#include "platform/Locale.h"
#include <cctype>
#include <cstdlib>

std::string DecimalSeparator() {
    char buffer[8] = {};
    // The returned count includes the closing null, so 1 means an empty separator and 0 a failure.
    // An empty one would match at any position in TryStrToFloat.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof(buffer)) <= 1) return ".";
    return buffer;
}

bool TryStrToFloat(const std::string& text, double& value) {
    const std::string separator = DecimalSeparator();
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && text[n - 1] == ' ') --n;
    // The number is rebuilt with a point: where the separator is a comma, "-1,5e3" becomes
    // "-1.5e3" and gives -1500.
    std::string plain;
    if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) plain += text[i++], ++digits;
    if (i < n && text.compare(i, separator.size(), separator) == 0) {
        i += separator.size();
        plain += '.';
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) plain += text[i++], ++digits;
    }
    // Digits on both sides count together, so ",5" and "5," pass but a lone "," does not.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        size_t exponentDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) plain += text[i++], ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // Anything left over, such as a thousands separator, fails the whole text, and value keeps
    // what it had.
    if (i != n) return false;
    // The C runtime's own locale is never changed, so it reads a point.
    value = std::strtod(plain.c_str(), nullptr);
    return true;
}

std::string FormatShortDate(const SYSTEMTIME& date) {
    char buffer[128] = {};
    if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, sizeof(buffer)) == 0) return {};
    return buffer;
}

std::string FormatTimeOfDay(const SYSTEMTIME& time) {
    char buffer[128] = {};
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, buffer, sizeof(buffer)) == 0) return {};
    return buffer;
}

std::string CutBetweenCharacters(const std::string& text, size_t longest) {
    if (text.size() <= longest) return text;
    const char* const start = text.c_str();
    const char* end = start;
    // CharNextA stands still at the closing null, which ends the walk. With three double-byte
    // characters and longest 5, end moves to 2 and 4, and 6 is too far, so 4 bytes remain.
    for (const char* next = CharNextA(end); next != end && static_cast<size_t>(next - start) <= longest;
         next = CharNextA(end))
        end = next;
    return std::string(start, end);
}
