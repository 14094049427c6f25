#include "app/activity/ActivityRecord.h"
#include <shlobj.h>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Locale.h"

namespace {

// More than the kept events' lines ever take: a larger file is read from
// this far before its end.
constexpr LONGLONG kLongestRead = 4 * 1024 * 1024;
// A message longer than this is cut: no one reads more in a row of a list.
constexpr size_t kLongestMessage = 1000;

uint32_t Crc32(const std::string& text) noexcept {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : text) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The file holds UTF-8, whatever code page wrote it; the program's texts are
// in the user's code page.
std::string Recode(const std::string& text, UINT from, UINT to) { return Narrow(Widen(text, from), to); }

// A text on one line: line breaks and tabs become single blanks.
std::string OneLine(const std::string& text, size_t longest) {
    std::string line;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32) {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return CutBetweenCharacters(line, longest);
}

// checksum, a blank, then time, kind, file, folder and message separated by
// tabs.
std::string EncodeLine(const ActivityEvent& event) {
    const std::string payload = std::to_string(event.Time) + "\t" + ActivityKindName(event.Kind) + "\t" +
                                Recode(event.File, CP_ACP, CP_UTF8) + "\t" + Recode(event.Folder, CP_ACP, CP_UTF8) +
                                "\t" + Recode(event.Message, CP_ACP, CP_UTF8);
    char checksum[9];
    std::snprintf(checksum, sizeof(checksum), "%08x", static_cast<unsigned>(Crc32(payload)));
    return std::string(checksum) + " " + payload;
}

bool DecodeLine(const std::string& line, ActivityEvent& event) {
    if (line.size() < 9 || line[8] != ' ') return false;
    const std::string checksum = line.substr(0, 8), payload = line.substr(9);
    char* end = nullptr;
    const unsigned long stored = std::strtoul(checksum.c_str(), &end, 16);
    if (end != checksum.c_str() + 8 || stored != Crc32(payload)) return false;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const size_t tab = payload.find('\t', start);
        fields.push_back(payload.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 5 || fields[0].empty()) return false;
    const unsigned long long time = std::strtoull(fields[0].c_str(), &end, 10);
    if (*end != '\0' || !ActivityKindFromName(fields[1], event.Kind)) return false;
    event.Time = time;
    event.File = Recode(fields[2], CP_UTF8, CP_ACP);
    event.Folder = Recode(fields[3], CP_UTF8, CP_ACP);
    event.Message = Recode(fields[4], CP_UTF8, CP_ACP);
    return true;
}

// The file's content, or its last part when it is larger than a record ever
// is; false when there is no file to read.
bool ReadTail(const std::wstring& path, std::string& content, bool& cut) {
    const UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return false;
    cut = size.QuadPart > kLongestRead;
    if (cut) {
        LARGE_INTEGER from{};
        from.QuadPart = size.QuadPart - kLongestRead;
        if (!SetFilePointerEx(file.get(), from, nullptr, FILE_BEGIN)) return false;
    }
    content.clear();
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr) && got > 0) {
        content.append(chunk, got);
        if (static_cast<LONGLONG>(content.size()) >= kLongestRead) break;
    }
    return true;
}

}  // namespace

std::wstring ActivityFilePath() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) || !folder[0])
        return {};
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    return path + L"Halvorn\\Activity.txt";
}

TActivityRecord::TActivityRecord(std::wstring path) : path_(std::move(path)) {
    if (!path_.empty()) Load();
}

void TActivityRecord::Load() {
    std::string content;
    bool cut = false;
    if (!ReadTail(path_, content, cut)) return;
    size_t start = 0;
    // The part before the first line end of a file read from its middle is
    // the end of a line whose start was not read.
    if (cut) {
        const size_t first = content.find('\n');
        start = first == std::string::npos ? content.size() : first + 1;
        rewrite_ = true;
    }
    while (start < content.size()) {
        const size_t end = content.find('\n', start);
        std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without its line end was cut as it was written: an
        // event appended after it would join it.
        if (end == std::string::npos) rewrite_ = true;
        start = end == std::string::npos ? content.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++linesInFile_;
        ActivityEvent event;
        if (!DecodeLine(line, event)) {
            rewrite_ = true;
            continue;
        }
        events_.push_back(std::move(event));
        if (events_.size() > kLongest) events_.pop_front();
    }
}

void TActivityRecord::Add(ActivityEvent event) {
    // As the file keeps it.
    event.File = OneLine(event.File, MAX_PATH);
    event.Folder = OneLine(event.Folder, MAX_PATH);
    event.Message = OneLine(event.Message, kLongestMessage);
    events_.push_back(std::move(event));
    if (events_.size() > kLongest) events_.pop_front();
    if (!path_.empty()) Write(events_.back());
    if (OnAdded) OnAdded(events_.back());
}

void TActivityRecord::Write(const ActivityEvent& event) {
    if (rewrite_ || linesInFile_ >= 2 * kLongest)
        kept_ = Rewrite();
    else
        kept_ = Append(EncodeLine(event) + "\r\n");
    // What a failed write left at the file's end is unknown.
    rewrite_ = !kept_;
}

bool TActivityRecord::Append(const std::string& line) {
    UniqueKernelHandle file(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && GetLastError() == ERROR_PATH_NOT_FOUND) {
        // The program's folder in the user's application data, made once.
        CreateDirectoryW(path_.substr(0, path_.find_last_of(L'\\')).c_str(), nullptr);
        file.reset(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!file) return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size())
        return false;
    ++linesInFile_;
    return true;
}

bool TActivityRecord::Rewrite() {
    std::vector<std::string> lines;
    for (const ActivityEvent& event : events_) lines.push_back(EncodeLine(event));
    CreateDirectoryW(path_.substr(0, path_.find_last_of(L'\\')).c_str(), nullptr);
    try {
        SaveLinesReplacing(path_, lines);
    } catch (const EInOutError&) {
        return false;
    }
    linesInFile_ = lines.size();
    return true;
}
