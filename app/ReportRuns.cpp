/*
 * Holds process handles by report path key and drops those of ended processes whenever a report is
 * asked about.
 */
#include "app/ReportRuns.h"
#include <algorithm>
#include "platform/PathKey.h"

bool TReportRuns::Running(const std::string& report) {
    // A timeout of 0 asks without waiting; WAIT_TIMEOUT means the process still runs.
    std::erase_if(runs_, [](const auto& run) { return WaitForSingleObject(run.second.get(), 0) != WAIT_TIMEOUT; });
    const std::string key = PathKey(report);
    return std::any_of(runs_.begin(), runs_.end(), [&](const auto& run) { return run.first == key; });
}

void TReportRuns::Add(const std::string& report, UniqueKernelHandle process) {
    // A launch can succeed without yielding a process handle, and then there is nothing to watch.
    if (process) runs_.emplace_back(PathKey(report), std::move(process));
}
