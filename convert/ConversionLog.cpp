/*
 * Keeps a conversion log as a text file in a folder, adding dated lines without repeating one.
 * WriteLogEntry reads the whole log, appends the new line and saves everything again. The folder
 * must end with a separator, as the log's name is joined directly to it.
 */
#include "convert/ConversionLog.h"
#include <algorithm>
#include "platform/Files.h"
#include "platform/Locale.h"

namespace {

// Runs a read or save step and turns its file error into one that carries the log's path, so
// callers can tell a log failure from other file errors.
template <typename Step>
auto OnLog(const std::string& path, Step step) {
    try {
        return step();
    } catch (const EInOutError& error) {
        throw EConversionLogError(error.what(), path);
    }
}

}  // namespace

std::string LogEntryLine(const std::string& message, const SYSTEMTIME& today) {
    return message + " Date: " + FormatShortDate(today);
}

std::vector<std::string> ReadConversionLog(const std::string& folder) {
    const std::string path = folder + kConversionLogName;
    // A log that does not exist yet reads as empty, so the first entry creates it.
    if (!FileExists(path)) return {};
    return OnLog(path, [&] { return LoadLines(path); });
}

void SaveConversionLog(const std::string& folder, const std::vector<std::string>& lines) {
    const std::string path = folder + kConversionLogName;
    // Written beside the log and moved over it: a failed write keeps the old lines.
    OnLog(path, [&] { SaveLinesReplacing(path, lines); });
}

void WriteLogEntry(const std::string& folder, const std::string& message) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    WriteLogEntry(folder, message, today);
}

void WriteLogEntry(const std::string& folder, const std::string& message, const SYSTEMTIME& today) {
    const std::string entry = LogEntryLine(message, today);
    std::vector<std::string> lines = ReadConversionLog(folder);
    // The date is part of the compared line: the same message is kept once for a day and added
    // again on the next.
    if (std::find(lines.begin(), lines.end(), entry) != lines.end()) return;
    lines.push_back(entry);
    SaveConversionLog(folder, lines);
}
