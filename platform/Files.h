// File and path helpers with the semantics the folder processing relies on.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "platform/Handles.h"

enum : DWORD {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

struct TSearchRec {
    std::string Name;
    DWORD Attr = 0;
};

// Calls visit for every entry matching the pattern (names match without regard
// to case) whose hidden, system, volume and directory bits are all inside the
// attribute mask; entries with any of those bits outside it are left out.
// "." and ".." are reported like any other directory. A folder that does not
// exist or cannot be searched yields nothing.
void ForEachFile(const std::string& pattern, DWORD attrMask, const std::function<void(const TSearchRec&)>& visit);
std::vector<TSearchRec> FindFiles(const std::string& pattern, DWORD attrMask);

// How many calls the helpers that were handed this tally made to the file
// system, by kind. On a network share every call is a round trip to the file
// server, whatever it returns.
struct TFileCalls {
    unsigned Listings = 0;  // directory searches, however many entries each gives
    unsigned Lookups = 0;   // attribute look-ups of one name
    unsigned Opens = 0;     // opens of one file
    unsigned Total() const { return Listings + Lookups + Opens; }
};

// Starts a directory search; the first entry is in data. Counted as one
// listing when calls is given.
UniqueFind FindFirstEntry(const std::string& pattern, WIN32_FIND_DATAA& data, TFileCalls* calls = nullptr);
// The same with the wide search, which gives every name as the file system
// holds it, whatever the user's code page lacks; the pattern is in that code
// page.
UniqueFind FindFirstEntry(const std::string& pattern, WIN32_FIND_DATAW& data, TFileCalls* calls = nullptr);

// True only for an existing file: a directory of that name does not count.
bool FileExists(const std::string& path, TFileCalls* calls = nullptr);
// CreateFile of an existing file; the system's error stays in GetLastError.
UniqueKernelHandle OpenExistingFile(const std::string& path, DWORD access, DWORD share, TFileCalls* calls = nullptr);
bool DirectoryExists(const std::string& path);

// Replaces the text from the file name's last "." onwards (a name without a
// "." gets the extension appended); a "." in a folder name does not count.
std::string ChangeFileExt(const std::string& path, const std::string& extension);
// The same into result, whose room is kept: a loop over thousands of names
// costs no allocation for each.
void ChangeFileExt(const std::string& path, std::string_view extension, std::string& result);
// The path up to and including its last "\" or ":".
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Index of the last character of path that is one of delimiters, or npos;
// a trail byte of a double-byte character is never taken for a delimiter.
size_t LastDelimiter(const std::string& delimiters, const std::string& path);

// Reads a text file as lines: CR, LF or CR LF ends a line. Throws EInOutError
// with the system's reason when the file cannot be opened or read.
std::vector<std::string> LoadLines(const std::string& path);
// Writes every line followed by CR LF. The new content is written beside the
// file and then moved over it, so a failure half way leaves the old file as
// it was. Throws EInOutError on failure.
void SaveLinesReplacing(const std::string& path, const std::vector<std::string>& lines);
// The same for a path that the user's code page may not spell.
void SaveLinesReplacing(const std::wstring& path, const std::vector<std::string>& lines);
