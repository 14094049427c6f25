/*
 * Works out the names a report needs: the style sheet file behind a style sheet name, the
 * extension that sheet declares, and the report's file name made from all three parts.
 * IsSoundReportExtension tests an extension for characters and double dots that do not belong in a
 * file name; GetStyleSheetFileExt does not apply it.
 */
#include <string_view>
#include "app/pass/StyleSheet.h"
#include "platform/Files.h"

bool IsSoundReportExtension(const std::string& extension) {
    constexpr std::string_view forbidden = "<>:\"/\\|?*";
    for (char c : extension) {
        // Without the cast, bytes above 127 would be negative where char is signed and be refused
        // as control characters.
        if (static_cast<unsigned char>(c) < 32 || forbidden.find(c) != std::string_view::npos) return false;
    }
    return extension.find("..") == std::string::npos;
}

std::string ReportFileName(const std::string& inputName, const std::string& styleSheet, const std::string& extension) {
    std::string name;
    ReportFileName(inputName, styleSheet, extension, name);
    return name;
}

void ReportFileName(const std::string& inputName, const std::string& styleSheet, const std::string& extension,
                    std::string& name) {
    // The bracket takes the extension's place: "door.dat" becomes "door(", then with "list" and
    // "html" "door(list).html".
    ChangeFileExt(inputName, "(", name);
    name.append(styleSheet).append(").").append(extension);
}

std::string StyleSheetPath(const std::string& styleSheetFolder, const std::string& styleSheet) {
    const std::string xsl = styleSheetFolder + styleSheet + ".xsl";
    if (FileExists(xsl)) return xsl;
    // Returned unchecked, even when neither file exists.
    return styleSheetFolder + styleSheet + ".xslt";
}

void GetStyleSheetFileExt(const std::string& styleSheetPath, std::string& extension) {
    extension = kDefaultReportExtension;
    for (const std::string& line : LoadLines(styleSheetPath)) {
        if (line.find("fileExt") == std::string::npos) continue;
        // The declaration reads select="'ext'": everything up to "select=" and
        // the two quotes after it goes. Without "select=" the position counts
        // as 0 and the line's first eight characters go.
        const size_t select = line.find("select=");
        const size_t position = select == std::string::npos ? 0 : select + 1;
        const size_t removed = position + 8;
        // With "select=" at 10, removed is 19; html'"/> remains and is cut at the quote to html.
        std::string rest = removed < line.size() ? line.substr(removed) : std::string();
        const size_t quote = rest.find('\'');
        if (quote != std::string::npos) rest.resize(quote);
        extension = rest;
        return;
    }
}
