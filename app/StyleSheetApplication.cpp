#include <string_view>
#include "app/ConvertControl.h"
#include "app/StyleSheet.h"
#include "config/DefineFolders.h"
#include "config/ReportGenerator.h"
#include "convert/JobClaim.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"

bool IsSoundReportExtension(const std::string& extension) {
    constexpr std::string_view forbidden = "<>:\"/\\|?*";
    for (char c : extension) {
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
    ChangeFileExt(inputName, "(", name);
    name.append(styleSheet).append(").").append(extension);
}

std::string TTrayForm::StyleSheetPath(const std::string& styleSheet) const {
    const std::string folder = DefineFoldersForm ? DefineFoldersForm->GetStyleSheetFolder() : std::string();
    const std::string xsl = folder + styleSheet + ".xsl";
    if (FileExists(xsl)) return xsl;
    return folder + styleSheet + ".xslt";
}

void TTrayForm::GetStyleSheetFileExt(const std::string& styleSheetPath, std::string& extension) {
    extension = kDefaultReportExtension;
    for (const std::string& line : LoadLines(styleSheetPath)) {
        if (line.find("fileExt") == std::string::npos) continue;
        // The declaration reads select="'ext'": everything up to "select=" and
        // the two quotes after it goes. Without "select=" the position counts
        // as 0 and the line's first eight characters go.
        const size_t select = line.find("select=");
        const size_t position = select == std::string::npos ? 0 : select + 1;
        const size_t removed = position + 8;
        std::string rest = removed < line.size() ? line.substr(removed) : std::string();
        const size_t quote = rest.find('\'');
        if (quote != std::string::npos) rest.resize(quote);
        extension = rest;
        return;
    }
}

namespace {

// The registry view that is not the program's own. A report generator of the
// other bitness registers itself there only: the 32-bit program sees the
// 32-bit view unless it asks for the 64-bit one, and the other way round.
constexpr REGSAM kOtherRegistryView = sizeof(void*) == 4 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

// Where the pass says that no report can be made for want of an install folder.
constexpr char kNoInstallFolderCause[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Tabulon";

}  // namespace

bool TTrayForm::GetReportGeneratorPath(std::string& path) const {
    // The program's own view first; the other one when the own has no folder.
    bool keyOpened = false;
    std::string folder;
    for (const REGSAM view : {REGSAM(0), kOtherRegistryView}) {
        TRegistry registry(HKEY_LOCAL_MACHINE);
        registry.View = view;
        if (!registry.OpenKeyReadOnly(report_generator::kMachineKey)) continue;
        keyOpened = true;
        folder = registry.ReadString("");
        if (!folder.empty()) break;
    }
    if (!keyOpened) return false;
    path = IncludeTrailingPathDelimiter(folder) + report_generator::kExecutable;
    return !folder.empty();
}

bool TTrayForm::FindReportGenerator(std::string& program) {
    // Without an install folder there is no report generator to start: an
    // empty path, or a bare Tabulon.exe in the root of the current drive,
    // would start whatever happens to lie there. The user hears of it once,
    // not at every launch of every pass, and again should it come back; so
    // too of an install folder that cannot be read.
    bool registered = false;
    try {
        registered = GetReportGeneratorPath(program);
    } catch (const ERegistryException& error) {
        PassErrors.Failed(kNoInstallFolderCause,
                          std::string("Reports cannot be made: the install folder of the Tabulon report generator "
                                      "under HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Tabulon cannot be read. ") +
                              error.what());
        return false;
    }
    if (!registered) {
        PassErrors.Failed(kNoInstallFolderCause,
                          "Reports cannot be made: the install folder of the Tabulon report generator is not "
                          "registered under HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Tabulon");
        return false;
    }
    PassErrors.Mended(kNoInstallFolderCause);
    return true;
}

bool TTrayForm::LaunchReportGenerator(const std::string& input, const std::string& styleSheetPath,
                                      const std::string& report, std::shared_ptr<TJobClaim> claim) {
    if (ReportRuns.Running(report)) return false;
    const std::string parameters = "\"" + input + "\" \"" + styleSheetPath + "\" \"" + report + "\"";
    std::string program;
    if (!FindReportGenerator(program)) return false;
    // A claim lost meanwhile (the PC's session with the file server dropped)
    // may be another copy's now, which would start a second generator.
    if (claim && !claim->Holds()) return false;
    SHELLEXECUTEINFOA launch{};
    launch.cbSize = sizeof(launch);
    launch.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    launch.hwnd = Handle();
    launch.lpVerb = "open";
    launch.lpFile = program.c_str();
    launch.lpParameters = parameters.c_str();
    launch.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExA(&launch) != FALSE;
    if (started) ReportRuns.Add(report, UniqueKernelHandle(launch.hProcess), std::move(claim));
    // Keeps the icon and its menu answering while a pass launches many
    // reports. Only the messages that wait: waiting for one would wait for
    // the timer's next tick, a whole interval for each report.
    Application().ProcessMessages();
    return started;
}
