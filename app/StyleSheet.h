// Report names and the report extension rule that folder processing and the
// style sheet application share.
#pragma once
#include <string>

// The report extension used when a style sheet declares none, or one that
// cannot be trusted.
inline constexpr char kDefaultReportExtension[] = "xml";

// True when a declared report extension can name a file beside its input:
// no character that a Windows file name cannot hold (control characters and
// < > : " / \ | ? *) and no "..". Style sheets come from the web; an extension
// with a double quote would break the quoting of the report generator's
// command line, and one with a separator or ".." would put the report
// outside the job's folder. An empty extension is sound.
bool IsSoundReportExtension(const std::string& extension);

// The report file name for an input file name: its name without extension,
// "(", the style sheet name, ")." and the report extension.
std::string ReportFileName(const std::string& inputName, const std::string& styleSheet, const std::string& extension);
// The same into name, whose room is kept.
void ReportFileName(const std::string& inputName, const std::string& styleSheet, const std::string& extension,
                    std::string& name);
