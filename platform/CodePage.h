// Texts between a code page and Unicode. The program's texts are in the
// user's code page; the system's wide calls and files of a fixed encoding
// need them converted. Characters a code page lacks are spelt as near as it
// can; a text that cannot be converted at all comes back empty. Flags are
// those of the system's conversions (MB_ERR_INVALID_CHARS, WC_ERR_INVALID_CHARS:
// a text that spells no valid character there comes back empty).
#pragma once
#include <windows.h>
#include <string>
#include <string_view>

std::wstring Widen(std::string_view text, UINT codePage = CP_ACP, DWORD flags = 0);
std::string Narrow(std::wstring_view text, UINT codePage = CP_ACP, DWORD flags = 0);
