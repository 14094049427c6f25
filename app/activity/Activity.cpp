/*
 * Turns the outcomes a pass reports into recent-activity events and drops the repeats. Three
 * memories do the dropping: unreachable_, seeded from the record at start; told_, asked per job
 * file or report input; and stoppedBy_, the last error. What gets through is stamped with the time
 * in Add and handed to Record. A made file is told without such a test.
 */
#include "app/activity/Activity.h"
#include "platform/Files.h"
#include "platform/PathKey.h"

namespace {

std::string FolderKey(const std::string& folder) { return PathKey(IncludeTrailingPathDelimiter(folder)); }

// The messages of one conversion, as one text.
std::string Joined(const std::vector<std::string>& messages) {
    std::string joined;
    for (const std::string& message : messages) {
        // Skipped so that blanks are not doubled, and so that a list of empty messages gives an
        // empty text, which ConversionEnded takes as no message.
        if (message.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += message;
    }
    return joined;
}

}  // namespace

TActivity::TActivity(std::wstring recordPath) : Record(std::move(recordPath)) {
    // Replayed oldest to newest, so a folder's last event decides: away, back, away leaves it in
    // the set.
    for (const ActivityEvent& event : Record.Events()) {
        if (event.Kind == ActivityKind::FolderUnreachable) unreachable_.insert(FolderKey(event.Folder));
        if (event.Kind == ActivityKind::FolderBack) unreachable_.erase(FolderKey(event.Folder));
    }
}

void TActivity::Add(ActivityKind kind, const std::string& file, const std::string& folder,
                    const std::string& message) {
    Record.Add({ActivityTimeNow(), kind, file, folder, message});
}

void TActivity::ConversionEnded(const std::string& jobPath, const std::string& outputPath, bool velmark, bool made,
                                const ConversionNotes& notes) {
    if (made) {
        Add(velmark ? ActivityKind::VelmarkMade : ActivityKind::KappelMade, ExtractFileName(outputPath),
            ExtractFilePath(outputPath));
        return;
    }
    std::string message = Joined(notes.Messages);
    // A text from the notes wins over Unrecognised; the fixed sentences stand in where there is
    // none.
    if (message.empty()) {
        if (notes.Unrecognised) {
            JobLeftAlone(ActivityKind::JobNotConvertible, jobPath, "No installed file converter recognises the job file.");
            return;
        }
        // Another program put the output there since the pass looked.
        if (FileExists(outputPath)) return;
        message = "The file converter did not make the file.";
    }
    const ActivityKind kind = velmark ? ActivityKind::VelmarkFailed : ActivityKind::KappelFailed;
    // The kind is part of the key: the same message for a failed Kappel and a failed Velmark
    // output gives two events.
    if (!told_.NoteFirst(jobPath, std::string(ActivityKindName(kind)) + "\t" + message)) return;
    Add(kind, ExtractFileName(jobPath), ExtractFilePath(jobPath), message);
}

void TActivity::ReportStarted(const std::string& inputPath, const std::string& reportPath) {
    if (!told_.NoteFirst(inputPath, std::string(ActivityKindName(ActivityKind::ReportStarted)) + "\t" +
                                        PathKey(reportPath)))
        return;
    Add(ActivityKind::ReportStarted, ExtractFileName(reportPath), ExtractFilePath(reportPath));
}

void TActivity::JobLeftAlone(ActivityKind kind, const std::string& jobPath, const std::string& message) {
    if (!told_.NoteFirst(jobPath, std::string(ActivityKindName(kind)) + "\t" + message)) return;
    Add(kind, ExtractFileName(jobPath), ExtractFilePath(jobPath), message);
}

void TActivity::JobClaimedElsewhere(const std::string& jobPath) {
    JobLeftAlone(ActivityKind::JobClaimedElsewhere, jobPath, "Another copy of Halvorn is working on it.");
}

void TActivity::FolderSearched(const std::string& folder, bool reached) {
    // Only a change costs anything: a set of the folders that are away.
    if (!reached) {
        if (unreachable_.insert(FolderKey(folder)).second) Add(ActivityKind::FolderUnreachable, "", folder);
    } else if (!unreachable_.empty() && unreachable_.erase(FolderKey(folder))) {
        Add(ActivityKind::FolderBack, "", folder);
    }
}

void TActivity::CheckStopped(const std::string& error) {
    // Errors A, A, B, A with no CheckEnded between them give three events, since just the last one
    // is remembered.
    if (error == stoppedBy_) return;
    stoppedBy_ = error;
    Add(ActivityKind::CheckStopped, "", "", error);
}

void TActivity::CheckEnded() { stoppedBy_.clear(); }
