#include <string_view>
#include <unordered_set>
#include "app/ConvertControl.h"
#include "app/FolderListing.h"
#include "app/FoundNames.h"
#include "app/StyleSheet.h"
#include "convert/ConversionLog.h"
#include "convert/ConversionPass.h"
#include "convert/ConvertFile.h"
#include "convert/JobInspection.h"
#include "platform/Application.h"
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
bool MatchesExtension(const WIN32_FIND_DATAW& data, std::wstring_view extension) {
    return EndsWithNoCase(data.cFileName, extension) ||
           (data.cAlternateFileName[0] != L'\0' && EndsWithNoCase(data.cAlternateFileName, extension));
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
        if (files) files->Names.Add(data);
        const DWORD attributes = data.dwFileAttributes;
        std::string name;
        if (attributes & faDirectory) {
            if (!subFolders || (attributes & (faSysFile | faVolumeID))) continue;
            // A linked folder (symbolic link, junction, mount point) is not
            // walked into: a link to a folder above it makes a tree without end.
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (std::wstring_view(data.cFileName) == L"." || std::wstring_view(data.cFileName) == L"..") continue;
            if (TakeName(data, files, name)) subFolders->push_back(std::move(name));
        } else if (files && !(attributes & faVolumeID)) {
            const bool job = MatchesExtension(data, L".job");
            if (!job && !MatchesExtension(data, L".vmk")) continue;
            if (TakeName(data, files, name)) (job ? files->Jobs : files->Exports).push_back(std::move(name));
        }
    } while (FindNextFileW(find.get(), &data));
    return true;
}

// Appends the subtrees of a folder whose sub-folder names are known: first
// all of them, then the subtree of each in turn. Every folder is searched
// once; its files are kept when keepFiles is set.
void AppendSubTrees(std::vector<ListedFolder>& list, const std::string& folder,
                    const std::vector<std::string>& subFolders, bool keepFiles, TFileCalls* calls = nullptr) {
    const size_t first = list.size();
    std::vector<std::vector<std::string>> below(subFolders.size());
    for (size_t k = 0; k < subFolders.size(); ++k) {
        ListedFolder entry;
        entry.Path = folder + subFolders[k] + "\\";
        SearchFolder(entry.Path, keepFiles ? &entry : nullptr, &below[k], calls);
        list.push_back(std::move(entry));
    }
    for (size_t k = 0; k < subFolders.size(); ++k) {
        const std::string path = list[first + k].Path;
        AppendSubTrees(list, path, below[k], keepFiles, calls);
    }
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

void TTrayForm::ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark) {
    WatchPass pass(ConversionNotices);
    ProcessFolder(std::move(folder), styleSheet, kappel, velmark, pass);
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
    // entry, as the folder list always was.
    std::vector<ListedFolder> folders(1);
    folders[0].Path = folder;
    std::vector<std::string> subFolders;
    // A folder that cannot be reached (gone, its drive or share gone) costs
    // this one search per pass, and is told by the icon, not by a box.
    const bool reached = SearchFolder(folder, &folders[0], ProcessSubFolders ? &subFolders : nullptr, &FileCalls);
    Activity.FolderSearched(entered, reached);
    if (!reached && pass.UnreachableKeys.insert(PathKey(folder)).second) pass.Unreachable.push_back(entered);
    if (ProcessSubFolders) AppendSubTrees(folders, folder, subFolders, true, &FileCalls);

    // A job file and its Velmark export lead to the same report: one report
    // generator per report, not two processes writing one file. The listing
    // may be minutes old by the time a report's turn comes: a report written
    // since (its generator finished meanwhile) is not launched again.
    auto launchOnce = [&](const std::string& input, const std::string& styleSheetPath, const std::string& report) {
        if (pass.LaunchedReports.insert(PathKey(report)).second && !FileExists(report, &FileCalls) &&
            LaunchReportGenerator(input, styleSheetPath, report)) {
            ++pass.ReportsStarted;
            Activity.ReportStarted(input, report);
        }
    };

    ConversionPass& conversions = pass.Conversions;

    // The existence tests are answered from the folder's search.
    for (ListedFolder& listed : folders) {
        if (!NextStep(pass)) return;
        const std::string& f = listed.Path;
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
        std::string styleSheetPath, extension;
        bool folderReports = reports;
        if (reports) {
            styleSheetPath = StyleSheetPath(styleSheet);
            // A style sheet that cannot be read leaves this folder without
            // its reports, not the pass without its other work. Whichever of
            // its two files it is, it is one cause.
            const std::string cause = ChangeFileExt(styleSheetPath, "");
            try {
                GetStyleSheetFileExt(styleSheetPath, extension);
                PassErrors.Mended(cause);
            } catch (const EInOutError& error) {
                PassErrors.Failed(cause, error.what());
                folderReports = false;
            }
            if (!IsSoundReportExtension(extension)) extension = kDefaultReportExtension;
        }

        auto exists = [&](const std::string& name) { return listed.Names.FileExists(f, name, &FileCalls); };
        // An unfinished output that a failed conversion left is no output.
        auto outputMissing = [&](const std::string& name) {
            if (!exists(name)) return true;
            if (LeftOutputs.Retry(f + name) != TLeftOutputs::State::Removed) return false;
            listed.Names.Forget(name);
            return true;
        };
        // A log that cannot be written, or an unfinished output that cannot
        // be removed, is shown once; the job goes on with its next output.
        auto convert = [&](const std::string& jobPath, const std::string& outputName, int target) {
            listed.Names.Forget(outputName);
            conversions.NewConversion();
            bool made = false;
            try {
                made = ConvertJobFile(jobPath, target, conversions);
                if (made) ++pass.FilesMade;
            } catch (const EConversionLogError& error) {
                PassErrors.Failed(error.LogPath, error.what());
            } catch (const EOutputLeftBehind& error) {
                LeftOutputs.Note(error.OutputPath);
                conversions.NoteTold(error.what());
                Application().ShowException(error.what());
            }
            Activity.ConversionEnded(jobPath, f + outputName, target == ctVelmark, made, conversions.Notes());
        };
        for (const std::string& job : listed.Jobs) {
            if (!NextStep(pass)) return;
            const std::string jobPath = f + job;
            const std::string kappelName = ChangeFileExt(job, ".kpl"), velmarkName = ChangeFileExt(job, ".vmk");
            const std::string velmarkPath = f + velmarkName;
            bool probed = false;
            InputState jobState = InputState::Ready;
            auto jobReady = [&] {
                if (!probed) {
                    jobState = ProbeInput(jobPath, &FileCalls);
                    probed = true;
                }
                return jobState == InputState::Ready;
            };
            // A fault inside a library's look at one job file leaves the rest
            // of the pass to the other files; the file is tried again once it
            // has been written anew. Without a converter to load, the job file
            // is not even probed.
            try {
                if (kappel && outputMissing(kappelName) && conversions.MayConvert()) {
                    if (InspectionFaults.Unchanged(jobPath) || !jobReady()) continue;
                    convert(jobPath, kappelName, ctKappel);
                }
                if (velmark && outputMissing(velmarkName) && conversions.MayConvert()) {
                    if (InspectionFaults.Unchanged(jobPath) || !jobReady()) continue;
                    convert(jobPath, velmarkName, ctVelmark);
                }
            } catch (const EInspectionFault& fault) {
                if (InspectionFaults.NoteFirst(jobPath)) {
                    Activity.JobLeftAlone(ActivityKind::JobFaulted, jobPath, fault.what());
                    Application().ShowException(fault.what());
                }
                continue;
            }
            if (!folderReports) continue;
            const std::string reportName = ReportFileName(job, styleSheet, extension);
            if (exists(reportName)) continue;
            const std::string report = f + reportName;
            // A Velmark file gone since the search leaves the job file as the
            // input, as it would have been had the search come later.
            const InputState velmarkState = exists(velmarkName) && !LeftOutputs.Holds(velmarkPath)
                                                 ? ProbeInput(velmarkPath, &FileCalls)
                                                 : InputState::Gone;
            if (velmarkState == InputState::Ready)
                launchOnce(velmarkPath, styleSheetPath, report);
            else if (velmarkState == InputState::Gone && jobReady())
                launchOnce(jobPath, styleSheetPath, report);
        }

        if (conversions.LogWorks(f)) PassErrors.Mended(f + kConversionLogName);

        if (!folderReports) continue;
        for (const std::string& exportName : listed.Exports) {
            if (!NextStep(pass)) return;
            const std::string exportPath = f + exportName;
            if (LeftOutputs.Holds(exportPath)) continue;
            const std::string reportName = ReportFileName(exportName, styleSheet, extension);
            if (exists(reportName)) continue;
            const std::string report = f + reportName;
            // Launched from its job file already: no need to probe the export.
            if (pass.LaunchedReports.count(PathKey(report))) continue;
            if (ProbeInput(exportPath, &FileCalls) != InputState::Ready) continue;
            launchOnce(exportPath, styleSheetPath, report);
        }
    }
}
