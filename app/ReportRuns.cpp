#include "app/ReportRuns.h"
#include <algorithm>

bool TReportRuns::Running(const std::string& report) {
    std::erase_if(runs_, [](const auto& run) { return WaitForSingleObject(run.second.get(), 0) != WAIT_TIMEOUT; });
    // Report paths compare as the file system compares names.
    return std::any_of(runs_.begin(), runs_.end(),
                       [&](const auto& run) { return lstrcmpiA(run.first.c_str(), report.c_str()) == 0; });
}

void TReportRuns::Add(const std::string& report, UniqueKernelHandle process) {
    if (process) runs_.emplace_back(report, std::move(process));
}
