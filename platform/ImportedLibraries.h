// The libraries a library file imports from when it is loaded, read from the
// file itself: nothing of it is loaded or run.
#pragma once
#include <string>
#include <vector>

// The names in the file's import table, as they stand there; none when the
// file cannot be read or is no library of either bitness.
std::vector<std::string> ImportedLibraries(const std::string& path);
