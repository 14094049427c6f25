// Starting the report generator for one report, without waiting for it.
#pragma once
#include <memory>
#include <string>
#include "app/pass/PassHost.h"
#include "app/pass/PassMemory.h"

class TJobClaim;

// The report generator's executable, from the install folder in the
// program's own registry view or else in the other one. False when no
// install folder is known: path is then left as it was when the key is
// missing, or is a bare "\Tabulon.exe" when the folder value is empty.
bool GetReportGeneratorPath(std::string& path);

// The same for a launch: where none can be found, the pass tells the user
// once, and again should it come back.
bool FindReportGenerator(TPassMemory& memory, std::string& program);

// Starts the report generator for one report and does not wait for it;
// nothing is started while the previous launch for that report still runs.
// The claim on the report's job, if any, is kept while the generator runs.
// True when a report generator was started.
bool LaunchReportGenerator(TPassHost& host, TPassMemory& memory, const std::string& input,
                           const std::string& styleSheetPath, const std::string& report,
                           std::shared_ptr<TJobClaim> claim = nullptr);
