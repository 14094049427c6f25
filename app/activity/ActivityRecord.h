// The program's recent activity: the last 1,000 events, oldest first, kept
// across restarts in a small file of the user's. An event is added to the
// file as it happens, a line of its own with a checksum, so that a crash or
// a power cut costs at most the line being written and never makes the rest
// unreadable; from time to time the file is written anew, beside it and
// moved over it, with the events kept. A file that cannot be written leaves
// the record in memory: the program goes on without it.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include "app/activity/ActivityEvent.h"

// %LOCALAPPDATA%\Halvorn\Activity.txt; empty when the system names no such
// folder.
std::wstring ActivityFilePath();

class TActivityRecord {
public:
    static constexpr size_t kLongest = 1000;

    // Takes whatever the file at the path holds that can be read; the rest
    // (a garbled or cut line, a line of a kind this program does not know)
    // is left out and gone at the next write. An empty path keeps the record
    // in memory only.
    explicit TActivityRecord(std::wstring path);

    void Add(ActivityEvent event);
    const std::deque<ActivityEvent>& Events() const noexcept { return events_; }
    const std::wstring& Path() const noexcept { return path_; }
    // False while the last write of the file failed.
    bool Kept() const noexcept { return kept_; }

    // An event was added: the window that shows the record follows it.
    std::function<void(const ActivityEvent&)> OnAdded;

private:
    void Load();
    void Write(const ActivityEvent& event);
    bool Append(const std::string& line);
    bool Rewrite();

    std::wstring path_;
    std::deque<ActivityEvent> events_;
    // Lines in the file, read or written: past twice the events kept, the
    // file is written anew with the events kept.
    size_t linesInFile_ = 0;
    // The file's end may lie inside a line, or its content is unknown after
    // a failed write: the next write writes it anew rather than appending.
    bool rewrite_ = false;
    bool kept_ = true;
};
