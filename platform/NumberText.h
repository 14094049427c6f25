// Whole numbers written as text.
#pragma once
#include <string>

// A decimal integer: an optional sign and digits, nothing else. False when
// the text is anything else or the number does not fit in a long long.
bool TryStrToInt(const std::string& text, long long& value);
