#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include "app/ConvertControl.h"
#include "app/FolderListing.h"
#include "app/FoundNames.h"
#include "app/StyleSheet.h"
#include "config/ReportGenerator.h"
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

// An entry left out because the user's code page cannot spell its name.
struct SkippedName {
    std::wstring Name;
    std::string Spelt;  // as near as the code page can
};

// One folder of the folder list with the files found in it.
struct ListedFolder {
    std::string Path;                  // ends with "\"
    std::vector<std::string> Jobs;     // bare names, in search order
    std::vector<std::string> Exports;  // bare names, in search order
    std::vector<SkippedName> Skipped;  // job files, exports and sub-folders left out
    FolderListing Names;               // every entry, for the existence tests
    bool HasWorkFolder = false;        // claims, or what an abrupt end left half-made
};

bool EndsWithNoCase(std::wstring_view name, std::wstring_view suffix) {
    if (name.size() < suffix.size()) return false;
    name.remove_prefix(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        const wchar_t a = name[i], b = suffix[i];
        if ((a >= L'A' && a <= L'Z' ? a + 32 : a) != b) return false;
    }
    return true;
}

// Whether the directory search for "*" + extension would find this entry: it
// matches the long name, and also the short 8.3 alias that the file system
// may keep beside it.
bool MatchesExtension(std::wstring_view name, std::wstring_view alias, std::wstring_view extension) {
    return EndsWithNoCase(name, extension) || (!alias.empty() && EndsWithNoCase(alias, extension));
}

// The name the entry is taken by; false when it is left out. An entry the
// user's code page cannot name is noted with the folder's files, for the log.
bool TakeName(const WIN32_FIND_DATAW& data, ListedFolder* files, std::string& name) {
    const FoundName taken = TakeFoundName(data, CP_ACP, name);
    if (taken == FoundName::OutsideCodePage && files)
        files->Skipped.push_back({data.cFileName, SpellAsNearAsCan(data.cFileName, CP_ACP)});
    return taken == FoundName::Taken;
}

// Searches a folder once for what the separate searches would give: its job
// files and Velmark exports (entries of every attribute that are neither
// directories nor volume labels) when files is given, and its sub-folders
// (directories without the system or volume attribute, but "." and "..").
// A folder that does not exist or cannot be searched yields nothing; false
// then. A folder that holds nothing at all, not even "." and ".." (the root
// of an empty drive), is searched, with nothing found: only that answer asks
// the file system once more whether the folder is there. The search is the
// wide one: the 8-bit search would give a look-alike for each character the
// user's code page lacks, the name of another file or of none.
bool SearchFolder(const std::string& folder, ListedFolder* files, std::vector<std::string>* subFolders,
                  TFileCalls* calls = nullptr) {
    WIN32_FIND_DATAW data;
    UniqueFind find = FindFirstEntry(folder + "*", data, calls);
    if (!find) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
        if (calls) ++calls->Lookups;
        return DirectoryExists(folder);
    }
    do {
        const std::wstring_view found = data.cFileName, alias = data.cAlternateFileName;
        const DWORD attributes = data.dwFileAttributes;
        if (files) files->Names.Add(found, alias, attributes);
        std::string name;
        if (attributes & faDirectory) {
            // The program's own work folder holds no one's job files.
            if (IsWorkFolderName(data.cFileName)) {
                if (files) files->HasWorkFolder = true;
                continue;
            }
            if (!subFolders || (attributes & (faSysFile | faVolumeID))) continue;
            // A linked folder (symbolic link, junction, mount point) is not
            // walked into: a link to a folder above it makes a tree without end.
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (found == L"." || found == L"..") continue;
            if (TakeName(data, files, name)) subFolders->push_back(std::move(name));
        } else if (files && !(attributes & faVolumeID)) {
            const bool job = MatchesExtension(found, alias, L".job");
            if (!job && !MatchesExtension(found, alias, L".vmk")) continue;
            if (TakeName(data, files, name)) (job ? files->Jobs : files->Exports).push_back(std::move(name));
        }
    } while (FindNextFileW(find.get(), &data));
    return true;
}

// Asked between two searches of a walk: false ends the walk there.
using MayGoOn = std::function<bool()>;

// Appends the subtrees of a folder whose sub-folder names are known: first
// all of them, then the subtree of each in turn. Every folder is searched
// once; its files are kept when keepFiles is set. False when mayGoOn ended
// the walk before it was whole.
bool AppendSubTrees(std::vector<ListedFolder>& list, const std::string& folder,
                    const std::vector<std::string>& subFolders, bool keepFiles, TFileCalls* calls = nullptr,
                    const MayGoOn& mayGoOn = nullptr) {
    const size_t first = list.size();
    std::vector<std::vector<std::string>> below(subFolders.size());
    for (size_t k = 0; k < subFolders.size(); ++k) {
        if (mayGoOn && !mayGoOn()) return false;
        ListedFolder entry;
        entry.Path = folder + subFolders[k] + "\\";
        SearchFolder(entry.Path, keepFiles ? &entry : nullptr, &below[k], calls);
        list.push_back(std::move(entry));
    }
    for (size_t k = 0; k < subFolders.size(); ++k) {
        const std::string path = list[first + k].Path;
        if (!AppendSubTrees(list, path, below[k], keepFiles, calls, mayGoOn)) return false;
    }
    return true;
}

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

void TTrayForm::CollectSubFolders(const std::string& folder, std::vector<std::string>& list) {
    std::vector<std::string> subFolders;
    SearchFolder(folder, nullptr, &subFolders);
    std::vector<ListedFolder> tree;
    AppendSubTrees(tree, folder, subFolders, false);
    for (auto& entry : tree) list.push_back(std::move(entry.Path));
}

void TTrayForm::TellOutputNameTaken(ConversionPass& conversions, const std::string& folder, const std::string& job,
                                    const std::string& output) {
    // The short name is the job's own spelling for the user's code page, and
    // plain ASCII: it keys what was told.
    const std::wstring key(job.begin(), job.end());
    if (SkippedNames.Told(folder, key)) return;
    WIN32_FIND_DATAW data;
    const UniqueFind found = FindFirstEntry(folder + job, data);
    const std::string name = found ? SpellAsNearAsCan(data.cFileName, CP_ACP) : job;
    const std::string message =
        "Cannot convert the job file " + name + ": the name of its output " + output + " is the short name of another file.";
    Activity.JobLeftAlone(ActivityKind::JobNotConvertible, folder + name, message);
    try {
        conversions.WriteLogEntry(folder, message);
        SkippedNames.NoteTold(folder, key);
    } catch (const EConversionLogError& error) {
        PassErrors.Failed(error.LogPath, error.what());
    }
}

void TTrayForm::TellWorkFolderRefused(ConversionPass& conversions, const std::string& folder, DWORD reason) {
    const std::string_view name = kWorkFolderName;
    const std::wstring workFolder(name.begin(), name.end());
    if (SkippedNames.Told(folder, workFolder)) return;
    try {
        conversions.WriteLogEntry(folder, "Cannot make the work folder " + folder + kWorkFolderName + ": " +
                                              SystemErrorMessage(reason) +
                                              " No job file in this folder is converted until it can be made.");
        SkippedNames.NoteTold(folder, workFolder);
    } catch (const EConversionLogError& error) {
        PassErrors.Failed(error.LogPath, error.what());
    }
}

void TTrayForm::ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark) {
    WatchPass pass(*this);
    ProcessFolder(std::move(folder), styleSheet, kappel, velmark, pass);
    PassErrors.ShowWaiting([this] { return PassMayGoOn(); });
}

void TTrayForm::ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark,
                              WatchPass& pass) {
    const bool reports = IsStyleSheetChosen(styleSheet);
    if (!kappel && !velmark && !reports) return;
    Busy = true;
    // Busy is cleared however the processing of the entry ends.
    const ScopeExit idle([this]() noexcept { Busy = false; });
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
    const bool reached = SearchFolder(folder, &folders[0], ProcessSubFolders ? &subFolders : nullptr, &FileCalls);
    Activity.FolderSearched(entered, reached);
    if (!reached && pass.UnreachableKeys.insert(PathKey(folder)).second) pass.Unreachable.push_back(entered);
    if (ProcessSubFolders &&
        !AppendSubTrees(folders, folder, subFolders, true, &FileCalls, [&] { return NextStep(pass); }))
        return;

    ConversionPass& conversions = pass.Conversions;
    // The style sheet is read for the entry once, when its first folder with
    // job files or exports needs it: read for every folder, its file and the
    // registry cost a tree of many folders more than the existence tests.
    std::string styleSheetPath, extension;
    bool styleSheetRead = false, folderReports = reports;

    // The existence tests are answered from the folder's search.
    for (ListedFolder& listed : folders) {
        if (!NextStep(pass)) return;
        const std::string& f = listed.Path;
        // What an abrupt end left half-made goes before the folder's jobs
        // are looked at; only then is the work folder there at all.
        if (listed.HasWorkFolder) ClearLeftWork(f);
        // A file left out for its name is told in the folder's log once, so
        // that the user learns why it is never converted.
        for (const SkippedName& skipped : listed.Skipped) {
            if (SkippedNames.Told(f, skipped.Name)) continue;
            const std::string message = "Cannot take the file " + skipped.Spelt +
                                        ": its name holds characters outside the system code page (" +
                                        std::to_string(GetACP()) + ") and it has no short name.";
            Activity.JobLeftAlone(ActivityKind::JobRefused, f + skipped.Spelt, message);
            try {
                conversions.WriteLogEntry(f, message);
                SkippedNames.NoteTold(f, skipped.Name);
            } catch (const EConversionLogError& error) {
                PassErrors.Failed(error.LogPath, error.what());
            }
        }
        if (listed.Jobs.empty() && listed.Exports.empty()) continue;
        if (reports && !styleSheetRead) {
            styleSheetRead = true;
            // A style sheet that cannot be read, or a style sheet folder whose
            // registry value cannot, leaves the entry's folders without their
            // reports, not the pass without its other work. Whichever of its
            // two files it is, a style sheet is one cause.
            std::string cause = report_generator::kUserKeyPlace;
            try {
                styleSheetPath = StyleSheetPath(styleSheet);
                PassErrors.Mended(cause);
                cause = ChangeFileExt(styleSheetPath, "");
                GetStyleSheetFileExt(styleSheetPath, extension);
                PassErrors.Mended(cause);
            } catch (const Exception& error) {
                PassErrors.Failed(cause, error.what());
                folderReports = false;
            }
            if (!IsSoundReportExtension(extension)) extension = kDefaultReportExtension;
        }

        auto exists = [&](const std::string& name) { return listed.Names.FileExists(f, name, &FileCalls); };
        // A job is claimed before anything is made for it: no other copy of
        // the program, on this PC or another, works on it meanwhile. What
        // the listing said of its report may have changed by then (another
        // copy made it): after the claim the file system answers for a
        // wanted report, as a conversion asks for its output itself. A job
        // this copy holds already (its report is still being made) needs no
        // new claim.
        auto claimJob = [&](const std::string& name, bool reporting) {
            const std::string base = ChangeFileExt(name, "");
            std::shared_ptr<TJobClaim> claim = ReportRuns.HeldClaim(PathKey(f + base));
            if (!claim) {
                std::unique_ptr<TJobClaim> taken;
                switch (TJobClaim::Take(f, base, taken)) {
                case ClaimAnswer::Held: break;
                case ClaimAnswer::HeldElsewhere: Activity.JobClaimedElsewhere(f + name); return claim;
                case ClaimAnswer::Refused: TellWorkFolderRefused(conversions, f, GetLastError()); return claim;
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
                if (made) ++pass.FilesMade;
            } catch (const EConversionLogError& error) {
                PassErrors.Failed(error.LogPath, error.what());
            }
            Activity.ConversionEnded(jobPath, f + outputName, target == ctVelmark, made, conversions.Notes());
        };
        // A job file and its Velmark export lead to the same report: one
        // report generator per report, not two processes writing one file.
        auto launch = [&](const std::string& input, const std::string& report, std::shared_ptr<TJobClaim> claim) {
            if (!pass.LaunchedReports.insert(PathKey(report)).second) return;
            if (!LaunchReportGenerator(input, styleSheetPath, report, std::move(claim))) return;
            ++pass.ReportsStarted;
            Activity.ReportStarted(input, report);
        };
        // Whether a report is wanted for an input name: not started in this
        // pass, missing, and no generator of this copy still writing it.
        auto launched = [&](const std::string& reportName) {
            return !pass.LaunchedReports.empty() && pass.LaunchedReports.count(PathKey(f + reportName));
        };
        auto reportWanted = [&](const std::string& reportName) {
            return folderReports && !launched(reportName) && !exists(reportName) && !ReportRuns.Running(f + reportName);
        };

        for (const std::string& job : listed.Jobs) {
            if (!NextStep(pass)) return;
            const std::string jobPath = f + job;
            const std::string kappelName = ChangeFileExt(job, ".kpl"), velmarkName = ChangeFileExt(job, ".vmk");
            const std::string velmarkPath = f + velmarkName;
            const std::string reportName = folderReports ? ReportFileName(job, styleSheet, extension) : std::string();
            // A job taken by its short name (its own lies outside the code
            // page) has outputs named after that, and such a name can be
            // another file's short name: that file is not this job's output,
            // and a file made under the name would be that one.
            if (job.find('~') != std::string::npos) {
                std::string taken;
                if (kappel && listed.Names.IsAnotherEntrysAlias(kappelName)) taken = kappelName;
                if ((velmark || folderReports) && listed.Names.IsAnotherEntrysAlias(velmarkName)) taken = velmarkName;
                if (!taken.empty()) {
                    TellOutputNameTaken(conversions, f, job, taken);
                    continue;
                }
            }
            // Without a converter to load, a conversion is not even wanted.
            auto kappelWanted = [&] {
                return kappel && !exists(kappelName) && conversions.MayConvert() &&
                       !conversions.Faulted(jobPath, ctKappel);
            };
            auto velmarkWanted = [&] {
                return velmark && !exists(velmarkName) && conversions.MayConvert() &&
                       !conversions.Faulted(jobPath, ctVelmark);
            };
            const bool converting = kappelWanted() || velmarkWanted();
            const bool reporting = reportWanted(reportName);
            if (!converting && !reporting) continue;
            // A fault inside a library's look at one job file leaves the rest
            // of the pass to the other files; the file is tried again once it
            // has been written anew. A job file still being written is left
            // for a later pass.
            std::optional<InputState> jobState;
            auto jobIs = [&] {
                if (!jobState) jobState = ProbeInput(jobPath, &FileCalls);
                return *jobState;
            };
            if (converting && (InspectionFaults.Unchanged(jobPath) || jobIs() != InputState::Ready)) continue;
            const std::shared_ptr<TJobClaim> claim = claimJob(job, reporting);
            if (!claim) continue;
            try {
                if (kappelWanted()) {
                    if (!NextStep(pass)) return;
                    convert(jobPath, kappelName, ctKappel, *claim);
                }
                if (velmarkWanted()) {
                    if (!NextStep(pass)) return;
                    convert(jobPath, velmarkName, ctVelmark, *claim);
                }
            } catch (const EInspectionFault& fault) {
                if (InspectionFaults.NoteFirst(jobPath)) {
                    Activity.JobLeftAlone(ActivityKind::JobFaulted, jobPath, fault.what());
                    const std::string message = fault.what();
                    PassErrors.Later([message] { Application().ShowErrorBox(message); });
                }
                continue;
            }
            if (!reportWanted(reportName)) continue;
            // A Velmark file gone since the search leaves the job file as the
            // input, as it would have been had the search come later.
            const InputState velmarkState =
                exists(velmarkName) ? ProbeInput(velmarkPath, &FileCalls) : InputState::Gone;
            const bool fromJob = velmarkState == InputState::Gone && jobIs() == InputState::Ready;
            if (velmarkState != InputState::Ready && !fromJob) continue;
            if (!NextStep(pass)) return;
            launch(fromJob ? jobPath : velmarkPath, f + reportName, claim);
        }

        if (conversions.LogWorks(f)) PassErrors.Mended(f + kConversionLogName);

        if (!folderReports) continue;
        for (const std::string& exportName : listed.Exports) {
            if (!NextStep(pass)) return;
            const std::string reportName = ReportFileName(exportName, styleSheet, extension);
            if (!reportWanted(reportName)) continue;
            const std::string exportPath = f + exportName;
            if (ProbeInput(exportPath, &FileCalls) != InputState::Ready) continue;
            const std::shared_ptr<TJobClaim> claim = claimJob(exportName, true);
            if (!claim || !reportWanted(reportName)) continue;
            launch(exportPath, f + reportName, claim);
        }
    }
}
