// The conversion log "Halvorn.log" in a job file's folder: why a job file was
// not converted, one line per message and day.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>
#include "platform/Exception.h"

inline constexpr char kConversionLogName[] = "Halvorn.log";

// A conversion log that could not be read or written. Its message names the
// file and the system's reason.
class EConversionLogError : public EInOutError {
public:
    EConversionLogError(const std::string& message, std::string logPath)
        : EInOutError(message), LogPath(std::move(logPath)) {}
    std::string LogPath;
};

// folder ends with a path separator. Adds "message Date: <today>" unless the
// log already holds that exact line. Read and write errors throw
// EConversionLogError; a failed write leaves the old log whole.
void WriteLogEntry(const std::string& folder, const std::string& message);
// The same for a given day.
void WriteLogEntry(const std::string& folder, const std::string& message, const SYSTEMTIME& today);

// The steps of WriteLogEntry, for a caller that keeps a log's lines between
// entries. The line for a message on a day:
std::string LogEntryLine(const std::string& message, const SYSTEMTIME& today);
// The lines of the folder's log, none when there is no log.
std::vector<std::string> ReadConversionLog(const std::string& folder);
// Writes the folder's log anew with these lines.
void SaveConversionLog(const std::string& folder, const std::vector<std::string>& lines);
