// The conversion log "Halvorn.log" in a job file's folder: why a job file was
// not converted, one line per message and day.
#pragma once
#include <windows.h>
#include <string>

inline constexpr char kConversionLogName[] = "Halvorn.log";

// folder ends with a path separator. Adds "message Date: <today>" unless the
// log already holds that exact line. Read and write errors throw EInOutError.
void WriteLogEntry(const std::string& folder, const std::string& message);
// The same for a given day.
void WriteLogEntry(const std::string& folder, const std::string& message, const SYSTEMTIME& today);
