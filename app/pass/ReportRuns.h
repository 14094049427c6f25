// The report generator processes the program started and that may still be
// running, by report path, each with the claim on its job. A generator that
// hangs keeps its report missing; without this record every pass would start
// one more. While a generator may still be writing its report, this copy
// keeps the job claimed, so that no other copy launches the report again.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "platform/Handles.h"

class TJobClaim;

class TReportRuns {
public:
    // True while the generator last started for this report still runs.
    bool Running(const std::string& report);
    // Keeps the process of a launch for the report, and the claim on its
    // job while the process runs.
    void Add(const std::string& report, UniqueKernelHandle process, std::shared_ptr<TJobClaim> claim);
    // The claim of a running launch with this key, if any: the job is this
    // copy's already.
    std::shared_ptr<TJobClaim> HeldClaim(const std::string& claimKey) const;
    // Forgets the runs that have ended, and gives their claims up.
    void ForgetEnded();

private:
    struct Run {
        std::string Report;
        UniqueKernelHandle Process;
        std::shared_ptr<TJobClaim> Claim;
    };
    std::vector<Run> runs_;
};
