/*
 * Parses a signed decimal integer in one pass, refusing overflow before it can happen and writing
 * value only on success.
 */
#include "platform/NumberText.h"
#include <climits>

bool TryStrToInt(const std::string& text, long long& value) {
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    // Counted on the negative side, which holds one number more.
    long long number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        const int digit = text[i] - '0';
        // For digit 8 the limit is -922337203685477580, for 9 it is one higher.
        if (number < (LLONG_MIN + digit) / 10) return false;
        number = number * 10 - digit;
    }
    if (!negative && number == LLONG_MIN) return false;
    value = negative ? number : -number;
    return true;
}
