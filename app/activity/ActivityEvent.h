// One thing the program did, as the "Recent activity" window lists it: when,
// what happened, to which file in which folder, and what the user was told
// of it.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

enum class ActivityKind {
    KappelMade,
    VelmarkMade,
    ReportStarted,  // handed to the report generator, which runs on its own
    KappelFailed,
    VelmarkFailed,
    // Job files the program leaves alone, for a reason the message gives.
    JobRefused,
    JobFaulted,
    JobNotConvertible,
    JobClaimedElsewhere,
    FolderUnreachable,
    FolderBack,
    CheckStopped,
};

struct ActivityEvent {
    // UTC, in 100-nanosecond steps since 1601 (a FILETIME's count).
    uint64_t Time = 0;
    ActivityKind Kind = ActivityKind::KappelMade;
    // A bare file name; empty for what concerns no file.
    std::string File;
    // The file's folder, ending with a separator; a watched folder as the
    // user entered it; empty for what concerns no folder.
    std::string Folder;
    // What the user was told: the log line, the converter's text, the error.
    std::string Message;
};

// The time now, as events hold it.
uint64_t ActivityTimeNow() noexcept;

// The kind's name in the activity file; a name no kind has gives false.
const char* ActivityKindName(ActivityKind kind) noexcept;
bool ActivityKindFromName(const std::string& name, ActivityKind& kind) noexcept;

// A failure, a job file left alone for a fault of its own, a folder that
// cannot be reached or a check that stopped: what "Problems only" shows.
bool IsProblem(ActivityKind kind) noexcept;

// What the window shows of an event, column by column: the local date and
// time in the user's formats; what happened, with the message; the file; the
// folder without its closing separator.
std::string ActivityTimeText(uint64_t time);
std::string ActivityWhatText(const ActivityEvent& event);
std::string ActivityFolderText(const std::string& folder);
// One row as text, its columns separated by tabs, as "Copy" gives it.
std::string ActivityRowText(const ActivityEvent& event);
