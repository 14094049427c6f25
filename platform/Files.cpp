/*
 * Searches folders, tests and opens files, takes paths apart and loads or saves text files through
 * the Win32 file API. The path helpers all find their cut with LastDelimiter, so double-byte text
 * is dealt with in one place. Loading and saving report failure as an EInOutError that carries the
 * system's message, while the searches and tests answer with an empty handle, no entries or false.
 */
#include "platform/Files.h"
#include <algorithm>
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Handles.h"

std::string SystemErrorMessage(unsigned long code) {
    char* buffer = nullptr;
    // The system allocates the text and stores its address in buffer, hence the cast; LocalFree
    // gives it back once text holds a copy.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length ? std::string(buffer, length) : "System error " + std::to_string(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

void ForEachFile(const std::string& pattern, DWORD attrMask, const std::function<void(const TSearchRec&)>& visit) {
    // Only these four bits can leave an entry out. With attrMask faDirectory (0x10) excluded is
    // 0x0E: a hidden file is skipped, while a file with just the archive bit 0x20 is still
    // visited.
    const DWORD excluded = ~attrMask & (faHidden | faSysFile | faVolumeID | faDirectory);
    WIN32_FIND_DATAA data;
    UniqueFind find = FindFirstEntry(pattern, data);
    if (!find) return;
    TSearchRec rec;
    do {
        // In a do loop continue jumps to the condition, so the search still moves on.
        if (data.dwFileAttributes & excluded) continue;
        rec.Name = data.cFileName;
        rec.Attr = data.dwFileAttributes;
        visit(rec);
    } while (FindNextFileA(find.get(), &data));
}

std::vector<TSearchRec> FindFiles(const std::string& pattern, DWORD attrMask) {
    std::vector<TSearchRec> found;
    ForEachFile(pattern, attrMask, [&](const TSearchRec& rec) { found.push_back(rec); });
    return found;
}

UniqueFind FindFirstEntry(const std::string& pattern, WIN32_FIND_DATAA& data, TFileCalls* calls) {
    if (calls) ++calls->Listings;
    return UniqueFind(FindFirstFileA(pattern.c_str(), &data));
}

UniqueFind FindFirstEntry(const std::string& pattern, WIN32_FIND_DATAW& data, TFileCalls* calls) {
    if (calls) ++calls->Listings;
    const std::wstring wide = Widen(pattern);
    if (wide.empty() && !pattern.empty()) return UniqueFind();
    return UniqueFind(FindFirstFileW(wide.c_str(), &data));
}

bool FileExists(const std::string& path, TFileCalls* calls) {
    if (calls) ++calls->Lookups;
    DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

UniqueKernelHandle OpenExistingFile(const std::string& path, DWORD access, DWORD share, TFileCalls* calls) {
    if (calls) ++calls->Opens;
    return UniqueKernelHandle(
        CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool DirectoryExists(const std::string& path) {
    DWORD attr = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing path would pass for a directory.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

size_t LastDelimiter(const std::string& delimiters, const std::string& path) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        // No lead byte of a double-byte code page is an ASCII character.
        const BYTE byte = static_cast<BYTE>(path[i]);
        // A lead byte takes the next byte with it: in code page 932 a trail byte can be 0x5C, the
        // value of a backslash. A lead byte at the very end has no partner and is compared like a
        // single byte.
        if (byte >= 0x80 && IsDBCSLeadByte(byte) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (std::find(delimiters.begin(), delimiters.end(), path[i]) != delimiters.end()) last = i;
    }
    return last;
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    std::string result;
    ChangeFileExt(path, extension, result);
    return result;
}

void ChangeFileExt(const std::string& path, std::string_view extension, std::string& result) {
    const size_t at = LastDelimiter(".\\:", path);
    // For "C:\a.b\c" the last delimiter is the backslash at index 6, so the whole path is kept and
    // the folder's dot survives. The extension must not view into result, which is overwritten
    // before the append.
    const size_t keep = at == std::string::npos || path[at] != '.' ? path.size() : at;
    result.assign(path, 0, keep).append(extension);
}

std::string ExtractFilePath(const std::string& path) {
    size_t at = LastDelimiter("\\:", path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& path) {
    size_t at = LastDelimiter("\\:", path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    size_t at = LastDelimiter("\\", path);
    // For an empty path size() - 1 wraps to npos, which is also LastDelimiter's answer when
    // nothing is found; the empty() test keeps the two from matching.
    if (!path.empty() && at == path.size() - 1) return path;
    return path + "\\";
}

namespace {

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, DWORD code) {
    throw EInOutError(std::string(what) + " \"" + path + "\". " + SystemErrorMessage(code));
}

}  // namespace

std::vector<std::string> LoadLines(const std::string& path) {
    UniqueKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowFileError("Cannot open file", path, GetLastError());
    std::string content;
    char chunk[65536];
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr)) ThrowFileError("Cannot read file", path, GetLastError());
        if (got == 0) break;
        content.append(chunk, got);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one break: "a\r\n\r\nb" gives "a", "" and "b". A break at the very end
        // of the file adds no empty line after it.
        if (content[end] == '\r' && start < content.size() && content[start] == '\n') ++start;
    }
    return lines;
}

void SaveLinesReplacing(const std::string& path, const std::vector<std::string>& lines) {
    SaveLinesReplacing(Widen(path), lines);
}

void SaveLinesReplacing(const std::wstring& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& line : lines) {
        content += line;
        content += "\r\n";
    }
    const std::wstring temporary = path + L".new";
    {
        // Sharing nothing keeps others out of the half-written file. The enclosing block closes
        // the handle before the move, which would otherwise fail with a sharing violation.
        UniqueKernelHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) ThrowFileError("Cannot create file", Narrow(temporary), GetLastError());
        DWORD written = 0;
        if (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
            written != content.size()) {
            // The code is fetched first because closing and deleting can change the last error;
            // the handle goes next because a file open without sharing cannot be deleted.
            DWORD code = GetLastError();
            file.reset();
            DeleteFileW(temporary.c_str());
            ThrowFileError("Cannot write file", Narrow(temporary), code);
        }
        // The data should reach the disk before the move, or a power cut could leave the final
        // name on incomplete content.
        if (!FlushFileBuffers(file.get())) {
            DWORD code = GetLastError();
            file.reset();
            DeleteFileW(temporary.c_str());
            ThrowFileError("Cannot write file", Narrow(temporary), code);
        }
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD code = GetLastError();
        DeleteFileW(temporary.c_str());
        ThrowFileError("Cannot write file", Narrow(path), code);
    }
}
