// The user's locale: decimal separator, short date format, time format and
// the code page's characters.
#pragma once
#include <windows.h>
#include <string>

std::string DecimalSeparator();
// Parses a floating-point number written with the user's decimal separator
// (optional sign, digits, separator, digits, optional exponent).
bool TryStrToFloat(const std::string& text, double& value);
// A date in the user's short date format.
std::string FormatShortDate(const SYSTEMTIME& date);
// A time of day in the user's time format, with its seconds.
std::string FormatTimeOfDay(const SYSTEMTIME& time);
// The text cut to at most longest bytes, between two characters of the
// user's code page, never inside a double-byte one.
std::string CutBetweenCharacters(const std::string& text, size_t longest);
