// Splitting, joining and shortening paths, so that a long path fits a short
// status line. Texts are 8-bit strings in a code page (the system's by
// default); a trail byte of a double-byte character is never a separator.
#pragma once
#include <windows.h>
#include <cstddef>
#include <string>
#include <vector>

// Fills parts with the pieces between separators, empty ones included, and
// returns their number: one more than the number of separators.
int SplitPath(const std::string& text, const std::string& separator, std::vector<std::string>& parts,
              UINT codePage = CP_ACP);

// The parts in order, with the separator between each two.
std::string JoinPath(const std::vector<std::string>& parts, const std::string& separator);

// A path longer than limit loses its second part to the ellipsis, then the
// parts after the ellipsis one by one while it is still too long and more than
// three parts remain. The result can stay longer than limit.
std::string ShortenPath(const std::string& path, const std::string& separator, const std::string& ellipsis,
                        std::size_t limit, UINT codePage = CP_ACP);
