// The user's locale: decimal separator and short date format.
#pragma once
#include <windows.h>
#include <string>

std::string DecimalSeparator();
// Parses a floating-point number written with the user's decimal separator
// (optional sign, digits, separator, digits, optional exponent).
bool TryStrToFloat(const std::string& text, double& value);
// A date in the user's short date format.
std::string FormatShortDate(const SYSTEMTIME& date);
