/*
 * Holds the fixed facts of the activity kinds in one table and builds the texts of an event from
 * them. Names go to the activity file and come back through ActivityKindFromName; headlines and
 * the problem mark serve the window. Times stay UTC counts until ActivityTimeText makes them
 * local, and ActivityRowText joins the same column texts the list shows.
 */
#include "app/activity/ActivityEvent.h"
#include "platform/Files.h"
#include "platform/Locale.h"

namespace {

struct KindFacts {
    ActivityKind Kind;
    const char* Name;      // in the activity file: never changes
    const char* Headline;  // what the window says happened
    bool Problem;
};

constexpr KindFacts kKinds[] = {
    {ActivityKind::KappelMade, "KappelMade", "Kappel file made", false},
    {ActivityKind::VelmarkMade, "VelmarkMade", "Velmark file made", false},
    {ActivityKind::ReportStarted, "ReportStarted", "Report started", false},
    {ActivityKind::KappelFailed, "KappelFailed", "Kappel file not made", true},
    {ActivityKind::VelmarkFailed, "VelmarkFailed", "Velmark file not made", true},
    {ActivityKind::JobRefused, "JobRefused", "File left alone", true},
    {ActivityKind::JobFaulted, "JobFaulted", "Job file left alone", true},
    {ActivityKind::JobNotConvertible, "JobNotConvertible", "Job file left alone", true},
    // Another copy makes its outputs: nothing is wrong.
    {ActivityKind::JobClaimedElsewhere, "JobClaimedElsewhere", "Job file left alone", false},
    {ActivityKind::FolderUnreachable, "FolderUnreachable", "Folder cannot be reached", true},
    {ActivityKind::FolderBack, "FolderBack", "Folder can be reached again", false},
    {ActivityKind::CheckStopped, "CheckStopped", "Check stopped", true},
};

const KindFacts& FactsOf(ActivityKind kind) noexcept {
    for (const KindFacts& facts : kKinds)
        if (facts.Kind == kind) return facts;
    // Reached by a kind without a row in the table, which then passes for KappelMade, in the file
    // too: a new kind needs its row.
    return kKinds[0];
}

}  // namespace

uint64_t ActivityTimeNow() noexcept {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // High 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

const char* ActivityKindName(ActivityKind kind) noexcept { return FactsOf(kind).Name; }

bool ActivityKindFromName(const std::string& name, ActivityKind& kind) noexcept {
    for (const KindFacts& facts : kKinds) {
        if (name != facts.Name) continue;
        kind = facts.Kind;
        return true;
    }
    // The caller's kind is left as it was.
    return false;
}

bool IsProblem(ActivityKind kind) noexcept { return FactsOf(kind).Problem; }

std::string ActivityTimeText(uint64_t time) {
    // A count Windows cannot convert, such as one with the top bit set, ends in an empty text.
    const FILETIME utc{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    SYSTEMTIME universal, local;
    // The local time of that day, summer time or not, not of today.
    if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return {};
    return FormatShortDate(local) + " " + FormatTimeOfDay(local);
}

std::string ActivityWhatText(const ActivityEvent& event) {
    std::string what = FactsOf(event.Kind).Headline;
    if (!event.Message.empty()) what += ": " + event.Message;
    return what;
}

std::string ActivityFolderText(const std::string& folder) {
    // A drive's root keeps its separator.
    if (folder.size() > 3 && folder.back() == '\\' && LastDelimiter("\\", folder) == folder.size() - 1)
        return folder.substr(0, folder.size() - 1);
    return folder;
}

std::string ActivityRowText(const ActivityEvent& event) {
    // No line end here: SelectedRowsText adds it.
    return ActivityTimeText(event.Time) + "\t" + ActivityWhatText(event) + "\t" + event.File + "\t" +
           ActivityFolderText(event.Folder);
}
