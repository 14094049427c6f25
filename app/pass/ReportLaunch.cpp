#include "app/pass/ReportLaunch.h"
#include <shellapi.h>
#include "config/ReportGenerator.h"
#include "convert/JobClaim.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Registry.h"

namespace {

// The registry view that is not the program's own. A report generator of the
// other bitness registers itself there only: the 32-bit program sees the
// 32-bit view unless it asks for the 64-bit one, and the other way round.
constexpr REGSAM kOtherRegistryView = sizeof(void*) == 4 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

// Where the pass says that no report can be made for want of an install folder.
constexpr char kNoInstallFolderCause[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Tabulon";

}  // namespace

bool GetReportGeneratorPath(std::string& path) {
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

bool FindReportGenerator(TPassMemory& memory, std::string& program) {
    // Without an install folder there is no report generator to start: an
    // empty path, or a bare Tabulon.exe in the root of the current drive,
    // would start whatever happens to lie there. The user hears of it once,
    // not at every launch of every pass, and again should it come back; so
    // too of an install folder that cannot be read.
    bool registered = false;
    try {
        registered = GetReportGeneratorPath(program);
    } catch (const ERegistryException& error) {
        memory.PassErrors.Failed(kNoInstallFolderCause,
                                 std::string("Reports cannot be made: the install folder of the Tabulon report "
                                             "generator under HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Tabulon cannot "
                                             "be read. ") +
                                     error.what());
        return false;
    }
    if (!registered) {
        memory.PassErrors.Failed(kNoInstallFolderCause,
                                 "Reports cannot be made: the install folder of the Tabulon report generator is not "
                                 "registered under HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Tabulon");
        return false;
    }
    memory.PassErrors.Mended(kNoInstallFolderCause);
    return true;
}

bool LaunchReportGenerator(TPassHost& host, TPassMemory& memory, const std::string& input,
                           const std::string& styleSheetPath, const std::string& report,
                           std::shared_ptr<TJobClaim> claim) {
    if (memory.ReportRuns.Running(report)) return false;
    const std::string parameters = "\"" + input + "\" \"" + styleSheetPath + "\" \"" + report + "\"";
    std::string program;
    if (!FindReportGenerator(memory, program)) return false;
    // A claim lost meanwhile (the PC's session with the file server dropped)
    // may be another copy's now, which would start a second generator.
    if (claim && !claim->Holds()) return false;
    SHELLEXECUTEINFOA launch{};
    launch.cbSize = sizeof(launch);
    launch.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    launch.hwnd = host.LaunchWindow();
    launch.lpVerb = "open";
    launch.lpFile = program.c_str();
    launch.lpParameters = parameters.c_str();
    launch.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExA(&launch) != FALSE;
    if (started) memory.ReportRuns.Add(report, UniqueKernelHandle(launch.hProcess), std::move(claim));
    // Keeps the icon and its menu answering while a pass launches many
    // reports. Only the messages that wait: waiting for one would wait for
    // the timer's next tick, a whole interval for each report.
    host.LetMessagesThrough();
    return started;
}
