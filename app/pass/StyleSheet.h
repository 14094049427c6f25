// Style sheets: where one lies, the report extension it declares, and the
// report names that folder processing and the report launch share.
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

// The style sheet file for a style sheet name in the style sheet folder: the
// .xsl file when it exists, else the .xslt file.
std::string StyleSheetPath(const std::string& styleSheetFolder, const std::string& styleSheet);
// The report extension the style sheet declares, "xml" when it declares
// none. Throws EInOutError when the style sheet cannot be read.
void GetStyleSheetFileExt(const std::string& styleSheetPath, std::string& extension);
