// The name under which folder processing takes a directory entry that the
// ANSI directory search found.
#pragma once
#include <windows.h>
#include <string>

// True when a name found by the search can be used as it stands: file
// servers and Unix file systems allow characters no Windows name may hold
// (" * ? < > | :, control characters), and a character outside the user's
// code page comes back as "?". Such a name cannot be opened, and on a
// command line it would bring arguments of its own.
bool IsUsableFoundName(const std::string& name);

// The entry's long name when usable, else its short 8.3 alias when the file
// system keeps a usable one; false when the entry has neither.
bool UsableFoundName(const WIN32_FIND_DATAA& data, std::string& name);
