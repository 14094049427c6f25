/*
 * Keeps each launched generator's process handle and job claim together, and lets both go once the
 * process has ended.
 */
#include "app/pass/ReportRuns.h"
#include <algorithm>
#include "convert/JobClaim.h"
#include "platform/PathKey.h"

bool TReportRuns::Running(const std::string& report) {
    ForgetEnded();
    if (runs_.empty()) return false;
    const std::string key = PathKey(report);
    return std::any_of(runs_.begin(), runs_.end(), [&](const Run& run) { return run.Report == key; });
}

void TReportRuns::Add(const std::string& report, UniqueKernelHandle process, std::shared_ptr<TJobClaim> claim) {
    // A launch can succeed without yielding a process handle; with nothing to wait on, no run is
    // kept.
    if (process) runs_.push_back({PathKey(report), std::move(process), std::move(claim)});
}

std::shared_ptr<TJobClaim> TReportRuns::HeldClaim(const std::string& claimKey) const {
    for (const Run& run : runs_)
        if (run.Claim && run.Claim->Key() == claimKey) return run.Claim;
    return nullptr;
}

void TReportRuns::ForgetEnded() {
    if (runs_.empty()) return;
    // A wait of zero only asks; a failed wait also counts as ended.
    std::erase_if(runs_, [](const Run& run) { return WaitForSingleObject(run.Process.get(), 0) != WAIT_TIMEOUT; });
}
