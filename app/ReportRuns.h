// The report generator processes the program started and that may still be
// running, by report path. A generator that hangs keeps its report missing;
// without this record every pass would start one more.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "platform/Handles.h"

class TReportRuns {
public:
    // True while the generator last started for this report still runs.
    // Runs that have ended are forgotten here.
    bool Running(const std::string& report);
    // Keeps the process of a launch for the report.
    void Add(const std::string& report, UniqueKernelHandle process);

private:
    std::vector<std::pair<std::string, UniqueKernelHandle>> runs_;
};
