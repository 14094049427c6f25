// What the program keeps from one pass to the next: the pass's own state,
// the calls it made and what it has told already, so that no pass tells it
// again.
#pragma once
#include "app/pass/FoundNames.h"
#include "app/pass/InspectionFaults.h"
#include "app/pass/PassErrors.h"
#include "app/pass/ReportRuns.h"
#include "convert/JobFileNotices.h"
#include "platform/Files.h"

struct TPassMemory {
    // Set while a folder entry is worked on: a tick handled meanwhile starts
    // no second pass.
    bool Busy = false;
    // The calls folder processing has made to the file system for the watched
    // folders: their searches, the existence tests the searches could not
    // answer and the probes of inputs.
    TFileCalls FileCalls;
    TInspectionFaults InspectionFaults;
    // What conversions have shown the user about job files, so that no pass
    // shows it again for the same file.
    JobFileNotices ConversionNotices;
    TReportRuns ReportRuns;
    TPassErrors PassErrors;
    // The entries left out for names the user's code page cannot spell that
    // the folders' logs tell of already.
    TSkippedNames SkippedNames;
};
