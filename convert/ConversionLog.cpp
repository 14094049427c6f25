#include "convert/ConversionLog.h"
#include <algorithm>
#include <vector>
#include "platform/Files.h"
#include "platform/Locale.h"

void WriteLogEntry(const std::string& folder, const std::string& message) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    WriteLogEntry(folder, message, today);
}

void WriteLogEntry(const std::string& folder, const std::string& message, const SYSTEMTIME& today) {
    const std::string entry = message + " Date: " + FormatShortDate(today);
    const std::string path = folder + kConversionLogName;
    std::vector<std::string> lines;
    if (FileExists(path)) {
        lines = LoadLines(path);
        if (std::find(lines.begin(), lines.end(), entry) != lines.end()) return;
    }
    lines.push_back(entry);
    // Written beside the log and moved over it: a failed write keeps the old lines.
    SaveLinesReplacing(path, lines);
}
