// Which family wrote a job file and in which version, found by asking the
// newest converter library of each family.
#pragma once
#include <cstdint>
#include <string>
#include "platform/Exception.h"

// A processor fault or other structured exception that ended a library's
// inspection of one job file. Its message names the fault and the file.
class EInspectionFault : public Exception {
public:
    using Exception::Exception;
};

class ConversionPass;

// True when the library recognises the job file. version is written only when
// the library reports 1 or more. A fault inside the library is raised as an
// EInspectionFault once the library is released.
bool InspectJobFile(const std::string& jobPath, const std::string& libraryPath, int16_t& version);
// True when the job is recognised and target (ConversionTarget) may be made
// from it. Tries Scribona, Morvale, Valdric in that order; refuses (and logs)
// Velmark output for Valdric jobs below 11.00.
bool IdentifyJobFile(const std::string& jobPath, int target, int16_t& version, int& family);
// The same within a pass of the watch cycle, whose look-ups it shares.
bool IdentifyJobFile(const std::string& jobPath, int target, int16_t& version, int& family, ConversionPass& pass);
// The Kappel output version for an old Valdric job.
int16_t MapKappelVersion(int16_t version);
