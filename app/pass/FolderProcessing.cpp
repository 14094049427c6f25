#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include "app/activity/Activity.h"
#include "app/pass/FolderWalk.h"
#include "app/pass/ReportLaunch.h"
#include "app/pass/StyleSheet.h"
#include "app/pass/WatchPass.h"
#include "config/ReportGenerator.h"
#include "config/Settings.h"
#include "convert/ConversionLog.h"
#include "convert/ConversionPass.h"
#include "convert/ConvertFile.h"
#include "convert/JobClaim.h"
#include "convert/JobInspection.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/PathKey.h"
#include "platform/ScopeExit.h"

namespace {

// What a pass may do with an input file right now.
enum class InputState { Ready, BeingWritten, Gone };

// A file that another program holds open for writing (a job file still being
// copied in) is left for a later pass: converted half-written, its broken
// output would exist and never be made again. An open that lets others read
// but not write fails while a writer is active.
InputState ProbeInput(const std::string& path, TFileCalls* calls) {
    const UniqueKernelHandle file = OpenExistingFile(path, GENERIC_READ, FILE_SHARE_READ, calls);
    if (file) return InputState::Ready;
    switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return InputState::BeingWritten;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return InputState::Gone;
    // Anything else (say, no right to read) is for the conversion or the
    // report generator to meet and report.
    default: return InputState::Ready;
    }
}

}  // namespace

void TWatchPass::TellOutputNameTaken(const std::string& folder, const std::string& job, const std::string& output) {
    // The short name is the job's own spelling for the user's code page, and
    // plain ASCII: it keys what was told.
    const std::wstring key(job.begin(), job.end());
    if (memory_.SkippedNames.Told(folder, key)) return;
    WIN32_FIND_DATAW data;
    const UniqueFind found = FindFirstEntry(folder + job, data);
    const std::string name = found ? SpellAsNearAsCan(data.cFileName, CP_ACP) : job;
    const std::string message =
        "Cannot convert the job file " + name + ": the name of its output " + output + " is the short name of another file.";
    host_.PassActivity().JobLeftAlone(ActivityKind::JobNotConvertible, folder + name, message);
    try {
        Conversions.WriteLogEntry(folder, message);
        memory_.SkippedNames.NoteTold(folder, key);
    } catch (const EConversionLogError& error) {
        memory_.PassErrors.Failed(error.LogPath, error.what());
    }
}

void TWatchPass::TellWorkFolderRefused(const std::string& folder, const std::string& job, DWORD reason) {
    const std::string_view name = kWorkFolderName;
    const std::wstring workFolder(name.begin(), name.end());
    if (memory_.SkippedNames.Told(folder, workFolder)) return;
    const std::string path = folder + kWorkFolderName;
    const std::string message =
        reason == kWorkFolderNotPlain
            ? "Cannot use the work folder " + path +
                  ": it is a link (a junction or a symbolic link) or something else that is not a plain folder; "
                  "nothing in it or behind it is touched. No job file in this folder is converted until it is "
                  "removed."
            : "Cannot make the work folder " + path + ": " + SystemErrorMessage(reason) +
                  " No job file in this folder is converted until it can be made.";
    host_.PassActivity().JobLeftAlone(ActivityKind::JobNotConvertible, folder + job, message);
    try {
        Conversions.WriteLogEntry(folder, message);
        memory_.SkippedNames.NoteTold(folder, workFolder);
    } catch (const EConversionLogError& error) {
        memory_.PassErrors.Failed(error.LogPath, error.what());
    }
}

void TWatchPass::TellSkippedNames(const ListedFolder& listed) {
    // A file left out for its name is told in the folder's log once, so that
    // the user learns why it is never converted.
    const std::string& f = listed.Path;
    for (const SkippedName& skipped : listed.Skipped) {
        if (memory_.SkippedNames.Told(f, skipped.Name)) continue;
        const std::string message = "Cannot take the file " + skipped.Spelt +
                                    ": its name holds characters outside the system code page (" +
                                    std::to_string(GetACP()) + ") and it has no short name.";
        host_.PassActivity().JobLeftAlone(ActivityKind::JobRefused, f + skipped.Spelt, message);
        try {
            Conversions.WriteLogEntry(f, message);
            memory_.SkippedNames.NoteTold(f, skipped.Name);
        } catch (const EConversionLogError& error) {
            memory_.PassErrors.Failed(error.LogPath, error.what());
        }
    }
}

void TWatchPass::ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark,
                               bool withSubFolders) {
    const bool reports = IsStyleSheetChosen(styleSheet);
    if (!kappel && !velmark && !reports) return;
    memory_.Busy = true;
    // Busy is cleared however the processing of the entry ends.
    const ScopeExit idle([this]() noexcept { memory_.Busy = false; });
    const std::string entered = folder;
    folder = IncludeTrailingPathDelimiter(folder);

    // Every folder is searched once, its files listed before any of its job
    // files is worked on; the sub-folder tree is taken at the start of the
    // entry, as the folder list always was. The walk of a large tree lets
    // the waiting messages through as the job loop does, and ends where the
    // program or the session ends.
    std::vector<ListedFolder> folders(1);
    folders[0].Path = folder;
    std::vector<std::string> subFolders;
    // A folder that cannot be reached (gone, its drive or share gone) costs
    // this one search per pass, and is told by the icon, not by a box.
    const bool reached = SearchFolder(folder, &folders[0], withSubFolders ? &subFolders : nullptr, &memory_.FileCalls);
    host_.PassActivity().FolderSearched(entered, reached);
    if (!reached && unreachableKeys_.insert(PathKey(folder)).second) Unreachable.push_back(entered);
    if (withSubFolders &&
        !AppendSubTrees(folders, folder, subFolders, true, &memory_.FileCalls, [&] { return NextStep(); }))
        return;

    ConversionPass& conversions = Conversions;
    // The style sheet is read for the entry once, when its first folder with
    // job files or exports needs it: read for every folder, its file and the
    // registry cost a tree of many folders more than the existence tests.
    std::string styleSheetPath, extension;
    bool styleSheetRead = false, folderReports = reports;

    // The existence tests are answered from the folder's search.
    for (ListedFolder& listed : folders) {
        if (!NextStep()) return;
        const std::string& f = listed.Path;
        // What an abrupt end left half-made goes before the folder's jobs
        // are looked at; only then is the work folder there at all.
        if (listed.HasWorkFolder) ClearLeftWork(f);
        TellSkippedNames(listed);
        if (listed.Jobs.empty() && listed.Exports.empty()) continue;
        if (reports && !styleSheetRead) {
            styleSheetRead = true;
            // A style sheet that cannot be read, or a style sheet folder whose
            // registry value cannot, leaves the entry's folders without their
            // reports, not the pass without its other work. Whichever of its
            // two files it is, a style sheet is one cause.
            std::string cause = report_generator::kUserKeyPlace;
            try {
                styleSheetPath = StyleSheetPath(host_.StyleSheetFolder(), styleSheet);
                memory_.PassErrors.Mended(cause);
                cause = ChangeFileExt(styleSheetPath, "");
                GetStyleSheetFileExt(styleSheetPath, extension);
                memory_.PassErrors.Mended(cause);
            } catch (const Exception& error) {
                memory_.PassErrors.Failed(cause, error.what());
                folderReports = false;
            }
            if (!IsSoundReportExtension(extension)) extension = kDefaultReportExtension;
            // Without a report generator to start, no job is claimed for its
            // report: other copies that have one would leave it alone.
            std::string generator;
            if (folderReports && !FindReportGenerator(memory_, generator)) folderReports = false;
        }

        auto exists = [&](const std::string& name) { return listed.Names.FileExists(f, name, &memory_.FileCalls); };
        // A job is claimed before anything is made for it: no other copy of
        // the program, on this PC or another, works on it meanwhile. What
        // the listing said of its report may have changed by then (another
        // copy made it): after the claim the file system answers for a
        // wanted report, as a conversion asks for its output itself. A job
        // this copy holds already (its report is still being made) needs no
        // new claim.
        auto claimJob = [&](const std::string& name, bool reporting) {
            const std::string base = ChangeFileExt(name, "");
            std::shared_ptr<TJobClaim> claim = memory_.ReportRuns.HeldClaim(PathKey(f + base));
            if (!claim) {
                std::unique_ptr<TJobClaim> taken;
                switch (TJobClaim::Take(f, base, taken)) {
                case ClaimAnswer::Held: break;
                case ClaimAnswer::HeldElsewhere: host_.PassActivity().JobClaimedElsewhere(f + name); return claim;
                case ClaimAnswer::Refused: TellWorkFolderRefused(f, name, GetLastError()); return claim;
                }
                claim = std::move(taken);
            }
            if (reporting) listed.Names.Forget(ReportFileName(name, styleSheet, extension));
            return claim;
        };
        // A log that cannot be written is shown once; the job goes on with
        // its next output.
        auto convert = [&](const std::string& jobPath, const std::string& outputName, int target,
                           const TJobClaim& claim) {
            listed.Names.Forget(outputName);
            conversions.NewConversion();
            bool made = false;
            try {
                made = ConvertJobFile(jobPath, target, conversions, claim);
                if (made) ++FilesMade;
            } catch (const EConversionLogError& error) {
                memory_.PassErrors.Failed(error.LogPath, error.what());
            }
            host_.PassActivity().ConversionEnded(jobPath, f + outputName, target == ctVelmark, made, conversions.Notes());
        };
        // A job file and its Velmark export lead to the same report: one
        // report generator per report, not two processes writing one file.
        auto launch = [&](const std::string& input, const std::string& report, std::shared_ptr<TJobClaim> claim) {
            if (!LaunchedReports.insert(PathKey(report)).second) return;
            if (!LaunchReportGenerator(host_, memory_, input, styleSheetPath, report, std::move(claim))) return;
            ++ReportsStarted;
            host_.PassActivity().ReportStarted(input, report);
        };
        // Whether a report is wanted for an input name: not started in this
        // pass, missing, and no generator of this copy still writing it.
        auto launched = [&](const std::string& reportName) {
            return !LaunchedReports.empty() && LaunchedReports.count(PathKey(f + reportName));
        };
        auto reportWanted = [&](const std::string& reportName) {
            return folderReports && !launched(reportName) && !exists(reportName) && !memory_.ReportRuns.Running(f + reportName);
        };

        // A job file's names and paths keep their room from one job file to
        // the next: a steady-state pass over thousands costs no allocation
        // for each.
        std::string jobPath, kappelName, velmarkName, velmarkPath, reportName;
        for (const std::string& job : listed.Jobs) {
            if (!NextStep()) return;
            ChangeFileExt(job, ".kpl", kappelName);
            ChangeFileExt(job, ".vmk", velmarkName);
            if (folderReports)
                ReportFileName(job, styleSheet, extension, reportName);
            else
                reportName.clear();
            // A job taken by its short name (its own lies outside the code
            // page) has outputs named after that, and such a name can be
            // another file's short name: that file is not this job's output,
            // and a file made under the name would be that one.
            if (job.find('~') != std::string::npos) {
                std::string taken;
                if (kappel && listed.Names.IsAnotherEntrysAlias(kappelName)) taken = kappelName;
                if ((velmark || folderReports) && listed.Names.IsAnotherEntrysAlias(velmarkName)) taken = velmarkName;
                if (!taken.empty()) {
                    TellOutputNameTaken(f, job, taken);
                    continue;
                }
            }
            // The paths are made once something is missing: a job whose
            // outputs all exist is passed by its names alone.
            auto makePaths = [&] {
                jobPath.assign(f).append(job);
                velmarkPath.assign(f).append(velmarkName);
            };
            // Without a converter to load, a conversion is not even wanted.
            auto kappelWanted = [&] {
                if (!kappel || exists(kappelName) || !conversions.MayConvert()) return false;
                makePaths();
                return !conversions.Faulted(jobPath, ctKappel);
            };
            auto velmarkWanted = [&] {
                if (!velmark || exists(velmarkName) || !conversions.MayConvert()) return false;
                makePaths();
                return !conversions.Faulted(jobPath, ctVelmark);
            };
            const bool converting = kappelWanted() || velmarkWanted();
            // A generator of this copy still writing the report can end
            // while the job is converted: what the listing says of the
            // report is stale then.
            const bool reportMissing = folderReports && !launched(reportName) && !exists(reportName);
            const bool reportBeingMade = reportMissing && memory_.ReportRuns.Running(f + reportName);
            const bool reporting = reportMissing && !reportBeingMade;
            if (!converting && !reporting) continue;
            makePaths();
            // A fault inside a library's look at one job file leaves the rest
            // of the pass to the other files; the file is tried again once it
            // has been written anew. A job file still being written is left
            // for a later 
            std::optional<InputState> jobState;
            auto jobIs = [&] {
                if (!jobState) jobState = ProbeInput(jobPath, &memory_.FileCalls);
                return *jobState;
            };
            if (converting && (memory_.InspectionFaults.Unchanged(jobPath) || jobIs() != InputState::Ready)) continue;
            const std::shared_ptr<TJobClaim> claim = claimJob(job, reporting || reportBeingMade);
            if (!claim) continue;
            try {
                if (kappelWanted()) {
                    if (!NextStep()) return;
                    convert(jobPath, kappelName, ctKappel, *claim);
                }
                if (velmarkWanted()) {
                    if (!NextStep()) return;
                    convert(jobPath, velmarkName, ctVelmark, *claim);
                }
            } catch (const EInspectionFault& fault) {
                if (memory_.InspectionFaults.NoteFirst(jobPath)) {
                    host_.PassActivity().JobLeftAlone(ActivityKind::JobFaulted, jobPath, fault.what());
                    const std::string message = fault.what();
                    memory_.PassErrors.Later([message] { Application().ShowErrorBox(message); });
                }
                continue;
            }
            if (!reportWanted(reportName)) continue;
            // A Velmark file gone since the search leaves the job file as the
            // input, as it would have been had the search come later.
            const InputState velmarkState =
                exists(velmarkName) ? ProbeInput(velmarkPath, &memory_.FileCalls) : InputState::Gone;
            const bool fromJob = velmarkState == InputState::Gone && jobIs() == InputState::Ready;
            if (velmarkState != InputState::Ready && !fromJob) continue;
            if (!NextStep()) return;
            launch(fromJob ? jobPath : velmarkPath, f + reportName, claim);
        }

        if (conversions.LogWorks(f)) memory_.PassErrors.Mended(f + kConversionLogName);

        if (!folderReports) continue;
        for (const std::string& exportName : listed.Exports) {
            if (!NextStep()) return;
            ReportFileName(exportName, styleSheet, extension, reportName);
            if (!reportWanted(reportName)) continue;
            const std::string exportPath = f + exportName;
            if (ProbeInput(exportPath, &memory_.FileCalls) != InputState::Ready) continue;
            const std::shared_ptr<TJobClaim> claim = claimJob(exportName, true);
            if (!claim || !reportWanted(reportName)) continue;
            launch(exportPath, f + reportName, claim);
        }
    }
}
