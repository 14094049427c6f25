// What the watch cycle did, turned into the events of the recent activity:
// each happening once. A pass meets the same failing job file and the same
// missing folder every interval; the record tells of it when it happens, not
// on every pass. Steady passes add nothing and cost no look at the disk.
#pragma once
#include <set>
#include <string>
#include "app/activity/ActivityRecord.h"
#include "convert/ConversionPass.h"
#include "convert/JobFileNotices.h"

class TActivity {
public:
    // The record kept in the file at the path (see TActivityRecord). Folders
    // the record last told of as unreachable are still taken for such, so
    // that a restart neither tells of them again nor misses their return.
    explicit TActivity(std::wstring recordPath);

    TActivityRecord Record;

    // A conversion of the job file into the output ended: made, or not, with
    // what its pass told the user of it. Failures are told once for the job
    // file as it is and the message; nothing is told when the output was not
    // made because it appeared meanwhile.
    void ConversionEnded(const std::string& jobPath, const std::string& outputPath, bool velmark, bool made,
                         const ConversionNotes& notes);
    // A report generator was started for the report. Started again for the
    // same input as it is (the report it was to write is still missing), it
    // is not told again: that would be every interval.
    void ReportStarted(const std::string& inputPath, const std::string& reportPath);
    // The pass leaves a job file alone (JobRefused, JobFaulted,
    // JobNotConvertible, JobClaimedElsewhere), once for the file as it is and
    // the message.
    void JobLeftAlone(ActivityKind kind, const std::string& jobPath, const std::string& message);
    // Another copy of the program, on this PC or another, holds the job file.
    void JobClaimedElsewhere(const std::string& jobPath);
    // A watched folder, as entered, was searched: told when it cannot be
    // reached and when it is back.
    void FolderSearched(const std::string& folder, bool reached);
    // A check stopped on an error; the same error stopping the following
    // checks is told once, until a check ends again.
    void CheckStopped(const std::string& error);
    void CheckEnded();

private:
    void Add(ActivityKind kind, const std::string& file, const std::string& folder, const std::string& message = {});
    // The folders unreachable now, by path key with a closing separator.
    std::set<std::string> unreachable_;
    JobFileNotices told_;
    std::string stoppedBy_;
};
