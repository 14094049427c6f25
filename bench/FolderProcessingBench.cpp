// How long a pass of the folder entries takes in the steady state, where every
// output exists already, against two floors: a bare walk of the same tree that
// searches each folder once and does nothing else, and one that makes today's
// existence tests as well. It counts the file-system calls of a steady-state
// pass. Then, with the Kappel and Velmark files gone and the converter
// libraries missing, it measures a failing pass, the same work with every job
// file asking its converter look-ups afresh, and where that time goes. Last
// it measures a pass that launches reports against the same launches alone.
//
//   folder_processing_bench [folders] [sub-folders per folder] [job files]
//
// Builds the tree in the temporary folder, measures in alternation, prints
// the median of each figure and the ratios, and removes the tree again.
#include <windows.h>
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include "app/tray/ConvertControl.h"
#include "app/pass/FolderWalk.h"
#include "config/DefineFolders.h"
#include "config/Settings.h"
#include "convert/ConversionLog.h"
#include "convert/ConversionPass.h"
#include "convert/ConverterLibrary.h"
#include "convert/ConverterLocation.h"
#include "convert/ConvertFile.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Handles.h"

namespace {

constexpr char kStyleSheet[] = "Stakeout";

void WriteContent(const std::string& path, const std::string& content) {
    UniqueKernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file) ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA data;
    {
        UniqueFind find(FindFirstFileA((folder + "*").c_str(), &data));
        if (find) {
            do {
                const std::string name = data.cFileName;
                if (name == "." || name == "..") continue;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(folder + name + "\\");
                else
                    DeleteFileA((folder + name).c_str());
            } while (FindNextFileA(find.get(), &data));
        }
    }
    RemoveDirectoryA(folder.c_str());
}

// The job files of a folder with all their outputs: Kappel file, Velmark
// file and the report.
void FillFolder(const std::string& folder, int first, int count) {
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int i = first; i < first + count; ++i) {
        const std::string base = folder + "Survey " + std::to_string(i);
        WriteContent(base + ".job", "job");
        WriteContent(base + ".kpl", "kappel");
        WriteContent(base + ".vmk", "velmark");
        WriteContent(base + "(" + kStyleSheet + ").htm", "report");
    }
}

bool EndsWith(const std::string& name, const char* suffix) {
    const size_t length = std::char_traits<char>::length(suffix);
    return name.size() >= length && lstrcmpiA(name.c_str() + name.size() - length, suffix) == 0;
}

// The listing-only floor: one search per folder and nothing else.
int ListingWalk(const std::string& folder) {
    int entries = 0;
    std::vector<std::string> subFolders;
    WIN32_FIND_DATAA data;
    UniqueFind find(FindFirstFileA((folder + "*").c_str(), &data));
    if (!find) return 0;
    do {
        ++entries;
        const std::string_view name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != ".." &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM))
            subFolders.emplace_back(name);
    } while (FindNextFileA(find.get(), &data));
    find.reset();
    for (const auto& sub : subFolders) entries += ListingWalk(folder + sub + "\\");
    return entries;
}

// Today's floor: one search per folder and an existence test for every
// wanted output.
int FloorWalk(const std::string& folder, const std::string& extension) {
    int existing = 0;
    std::vector<std::string> subFolders;
    WIN32_FIND_DATAA data;
    UniqueFind find(FindFirstFileA((folder + "*").c_str(), &data));
    if (!find) return 0;
    do {
        const std::string name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name != "." && name != ".." && !(data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM)) subFolders.push_back(name);
            continue;
        }
        const std::string path = folder + name;
        const std::string report = ChangeFileExt(path, "") + "(" + kStyleSheet + ")." + extension;
        if (EndsWith(name, ".job")) {
            existing += FileExists(ChangeFileExt(path, ".kpl"));
            existing += FileExists(ChangeFileExt(path, ".vmk"));
            existing += FileExists(report);
        } else if (EndsWith(name, ".vmk")) {
            existing += FileExists(report);
        }
    } while (FindNextFileA(find.get(), &data));
    find.reset();
    for (const auto& sub : subFolders) existing += FloorWalk(folder + sub + "\\", extension);
    return existing;
}

// The pass's own walk of an entry and nothing else: one wide search of each
// folder, every name folded and indexed, the job files and exports taken.
size_t ProgramWalk(const std::string& entry) {
    std::vector<ListedFolder> folders(1);
    folders[0].Path = entry;
    std::vector<std::string> subFolders;
    SearchFolder(entry, &folders[0], &subFolders);
    AppendSubTrees(folders, entry, subFolders, true);
    return folders.size();
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void SetString(HKEY root, const std::string& key, const char* name, const std::string& value) {
    HKEY opened = nullptr;
    RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
    UniqueHKey owner(opened);
    RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
}

// The folder of this program, ending with "\\".
std::string OwnFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, length);
    return file.substr(0, file.find_last_of('\\') + 1);
}

using Clock = LARGE_INTEGER;
Clock Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// The value below which the given share of the values lie.
double Quantile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

// The median of a ratio and its spread: the middle half of the values, and
// all of them.
void PrintRatio(const char* name, const std::vector<double>& ratios, const char* each = "pass") {
    std::printf("%s: %.2f\n", name, Median(ratios));
    std::printf("%s spread: middle half %.2f to %.2f, all %.2f to %.2f, of %zu measurements (each an entry's "
                "%s beside its own listing)\n",
                name, Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(ratios, 0.0), Quantile(ratios, 1.0),
                ratios.size(), each);
}

// The converter families registered the way the maker's installer does, with
// every library file missing: what a new user meets before the converters
// are installed.
void RegisterMissingConverters(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    const char* prefixes[] = {"pelqor", "darvix", "munto"};
    for (int family : {cfValdric, cfMorvale, cfScribona}) {
        std::string key;
        GetConverterKeyPath(family, key);
        SetString(HKEY_LOCAL_MACHINE, key, "Directory", folder);
        SetString(HKEY_LOCAL_MACHINE, key, "Language File", folder + "english.lng");
        SetString(HKEY_LOCAL_MACHINE, key + "\\Versions", "10.70", std::string(prefixes[family]) + "1070.dll");
    }
}

// The time of one look-up that every job file repeated, in microseconds.
template <typename LookUp>
double MicrosecondsEach(int times, LookUp lookUp) {
    const Clock a = Now();
    for (int i = 0; i < times; ++i) lookUp();
    return Seconds(a, Now()) * 1e6 / times;
}

}  // namespace

int main(int argc, char** argv) {
    const int folders = argc > 1 ? std::atoi(argv[1]) : 10;
    const int subFolders = argc > 2 ? std::atoi(argv[2]) : 9;
    const int jobs = argc > 3 ? std::atoi(argv[3]) : 10000;
    const int rounds = 11;
    if (folders < 1 || subFolders < 0 || jobs < 1) {
        std::fprintf(stderr, "usage: folder_processing_bench [folders] [sub-folders per folder] [job files]\n");
        return 2;
    }

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string root = std::string(temp) + "halvorn-bench-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string styleSheets = root + "StyleSheets\\";
    CreateDirectoryA(styleSheets.c_str(), nullptr);
    WriteContent(styleSheets + kStyleSheet + ".xsl",
              "<?xml version=\"1.0\"?>\r\n<xsl:variable name=\"fileExt\" select=\"'htm'\"/>\r\n");
    SetString(HKEY_CURRENT_USER, "Software\\Orvane\\Tabulon", "StyleSheetFile", styleSheets + "Default.xsl");

    std::printf("Building %d folders with %d sub-folders each and %d job files with all their outputs...\n", folders,
                subFolders, jobs);
    std::vector<std::string> entries, jobPaths;
    const int perFolder = std::max(1, jobs / (folders * (subFolders + 1)));
    int made = 0;
    for (int f = 0; f < folders; ++f) {
        const std::string entry = root + "Folder " + std::to_string(f) + "\\";
        entries.push_back(entry);
        for (int s = 0; s <= subFolders; ++s) {
            const std::string folder = s == 0 ? entry : entry + "Sub " + std::to_string(s) + "\\";
            const bool last = f == folders - 1 && s == subFolders;
            const int count = last ? jobs - made : std::min(perFolder, jobs - made);
            FillFolder(folder, made, std::max(0, count));
            for (int i = made; i < made + std::max(0, count); ++i)
                jobPaths.push_back(folder + "Survey " + std::to_string(i) + ".job");
            made += std::max(0, count);
        }
    }

    Application().Initialize(GetModuleHandleA(nullptr));
    Application().CreateForm(TrayForm);
    Application().CreateForm(DefineFoldersForm);
    TrayForm->ProcessSubFolders = true;
    TrayForm->CheckTimer.SetInterval(0);

    auto passOverAllEntries = [&] {
        for (const auto& entry : entries) TrayForm->ProcessFolder(entry, kStyleSheet, true, true);
    };

    // The pass and its floors are measured side by side, entry by entry, the
    // order turned at each, and the ratio taken of each entry's pass and its
    // own listing: on a machine whose load changes from one moment to the
    // next, a burst spoils a few of these, and their median stays.
    std::vector<double> passTimes, listingTimes, floorTimes, passListing, passFloor, walkListing;
    int existing = 0, listed = 0;
    for (int round = 0; round <= rounds; ++round) {
        double passTime = 0, listingTime = 0, floorTime = 0;
        existing = listed = 0;
        for (size_t e = 0; e < entries.size(); ++e) {
            const std::string& entry = entries[e];
            double entryPass = 0, entryListing = 0, entryFloor = 0, entryWalk = 0;
            auto timePass = [&] {
                const Clock a = Now();
                TrayForm->ProcessFolder(entry, kStyleSheet, true, true);
                entryPass = Seconds(a, Now());
            };
            auto timeListing = [&] {
                const Clock a = Now();
                listed += ListingWalk(entry);
                entryListing = Seconds(a, Now());
            };
            auto timeFloor = [&] {
                const Clock a = Now();
                existing += FloorWalk(entry, "htm");
                entryFloor = Seconds(a, Now());
            };
            auto timeWalk = [&] {
                const Clock a = Now();
                ProgramWalk(entry);
                entryWalk = Seconds(a, Now());
            };
            if ((round + e) % 2 == 0) {
                timePass();
                timeListing();
                timeWalk();
                timeFloor();
            } else {
                timeFloor();
                timeWalk();
                timeListing();
                timePass();
            }
            passTime += entryPass;
            listingTime += entryListing;
            floorTime += entryFloor;
            if (round == 0) continue;  // warm-up
            passListing.push_back(entryPass / entryListing);
            passFloor.push_back(entryPass / entryFloor);
            walkListing.push_back(entryWalk / entryListing);
        }
        if (round == 0) continue;
        passTimes.push_back(passTime);
        listingTimes.push_back(listingTime);
        floorTimes.push_back(floorTime);
    }
    const double pass = Median(passTimes), listing = Median(listingTimes), floor = Median(floorTimes);
    std::printf("job files: %d, entries listed per walk: %d, existence tests that found a file: %d\n", made, listed,
                existing);
    std::printf("pass (ProcessFolder over all entries): %.1f ms\n", pass * 1000);
    std::printf("listing-only floor (one search per folder, nothing else): %.1f ms\n", listing * 1000);
    std::printf("today's floor (one search per folder and every existence test): %.1f ms\n", floor * 1000);
    PrintRatio("pass/listing ratio", passListing);
    std::printf("(target: at most 1.20; pass/today's floor: %.2f)\n", Median(passFloor));
    // Where the pass's time beside the listing goes: its own walk (the wide
    // search, every name folded and indexed) and then the job files' turns.
    PrintRatio("walk/listing ratio", walkListing, "walk");

    TrayForm->FileCalls = {};
    passOverAllEntries();
    const TFileCalls calls = TrayForm->FileCalls;
    const int folderCount = folders * (subFolders + 1);
    const unsigned perFileCalls = calls.Lookups + calls.Opens;
    std::printf("file-system calls of a steady-state pass over %d folders and %d job files: %u listings, %u look-ups, "
                "%u opens\n",
                folderCount, made, calls.Listings, calls.Lookups, calls.Opens);
    std::printf("calls per folder: %.2f listings; calls per job file: %.4f\n",
                static_cast<double>(calls.Listings) / folderCount, static_cast<double>(perFileCalls) / made);
    std::printf("per-file calls in steady state: %u\n", perFileCalls);

    // The failing pass: the Kappel and Velmark files gone, the reports kept
    // (a missing report starts a process, which is no look-up), the converter
    // libraries registered but missing.
    const std::string converters = root + "Converters\\";
    RegisterMissingConverters(converters);
    for (const auto& job : jobPaths) {
        DeleteFileA(ChangeFileExt(job, ".kpl").c_str());
        DeleteFileA(ChangeFileExt(job, ".vmk").c_str());
    }
    std::vector<double> failingTimes;
    for (int round = 0; round <= 3; ++round) {
        const Clock a = Now();
        passOverAllEntries();
        if (round > 0) failingTimes.push_back(Seconds(a, Now()));
    }
    const double failing = Median(failingTimes);

    // What the same work costs when every job file asks afresh, as a pass
    // did before: measured on a few hundred job files, it takes minutes for all.
    const size_t sampled = std::min<size_t>(jobPaths.size(), 300);
    const Clock afreshStart = Now();
    for (size_t i = 0; i < sampled; ++i) {
        UniqueKernelHandle input(CreateFileA(jobPaths[i].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ConvertJobFile(jobPaths[i], ctKappel);
        ConvertJobFile(jobPaths[i], ctVelmark);
    }
    const double afresh = Seconds(afreshStart, Now()) * static_cast<double>(jobPaths.size()) / sampled;

    const int samples = 200;
    const std::string job = jobPaths.front(), library = converters + "munto1070.dll";
    const double newest = MicrosecondsEach(samples, [] { FindNewestConverter(cfScribona); });
    const double load = MicrosecondsEach(samples, [&] { LoadConverterLibrary(library); });
    const double forVersion = MicrosecondsEach(samples, [] { FindConverterForVersion(cfValdric, 1070); });
    const double settings = MicrosecondsEach(samples, [] {
        std::string key, languageFile, geoData;
        GetConverterKeyPath(cfValdric, key);
        ReadConverterSettings(key, languageFile, geoData);
    });
    const std::string logFolder = root + "Log\\";
    CreateDirectoryA(logFolder.c_str(), nullptr);
    WriteLogEntry(logFolder, "Cannot locate the required file converter .)");
    const double log =
        MicrosecondsEach(samples, [&] { WriteLogEntry(logFolder, "Cannot locate the required file converter .)"); });
    const double probe = MicrosecondsEach(samples, [&] {
        UniqueKernelHandle input(CreateFileA(job.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    });
    ConversionPass sharedPass;
    const double shared = MicrosecondsEach(samples, [&] { ConvertJobFile(job, ctKappel, sharedPass); });
    std::printf("a failing conversion with the look-ups of its pass: %.0f us\n", shared);
    std::printf("where a failing job file's time goes, each look-up once, in microseconds: newest converter of a "
                "family (registry and disk) %.0f, load attempt %.0f, library for a version %.0f, converter settings "
                "%.0f, conversion log read %.0f, input probe %.0f\n",
                newest, load, forVersion, settings, log, probe);
    std::printf("  (each output asks three families' newest converter and tries to load it: %.0f us a job file "
                "for two outputs)\n",
                2 * 3 * (newest + load) + probe);
    std::printf("failing pass (converter libraries missing, look-ups once a pass): %.1f ms\n", failing * 1000);
    std::printf("the same work with every job file asking afresh (as before; from %zu job files): %.1f ms\n", sampled,
                afresh * 1000);
    std::printf("failing/steady ratio: %.2f\n", failing / pass);
    std::printf("(target: at most 2.00)\n");

    // A pass that launches reports: job files new to a folder, their reports
    // missing, at the program's default interval. Measured beside the same
    // launches made one after the other with nothing else, and the reports
    // awaited after each, so that no round runs into the last one's processes.
    const std::string generatorFolder = OwnFolder() + "report_generator\\";
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Tabulon", "", generatorFolder);
    const std::string fresh = root + "New jobs\\";
    CreateDirectoryA(fresh.c_str(), nullptr);
    const int launches = 20;
    std::vector<std::string> freshReports;
    for (int i = 0; i < launches; ++i) {
        WriteContent(fresh + "New " + std::to_string(i) + ".job", "job");
        freshReports.push_back(fresh + "New " + std::to_string(i) + "(" + kStyleSheet + ").htm");
    }
    TrayForm->Pause1->SetChecked(true);
    TrayForm->CheckTimer.SetInterval(settings::kDefaultIntervalSeconds * 1000);
    // Each report written and its generator ended: a launch for a report
    // whose generator still runs is left out. Each report is given two
    // minutes of its own: on an emulated machine twenty generators starting
    // at once can together outlast a single deadline.
    int madeByPasses = 0, madeAlone = 0;
    auto awaitReports = [&](int& reportsMade) {
        for (const auto& report : freshReports) {
            const ULONGLONG deadline = GetTickCount64() + 120000;
            while ((!FileExists(report) || TrayForm->ReportRuns.Running(report)) && GetTickCount64() < deadline) Sleep(5);
            reportsMade += FileExists(report) ? 1 : 0;
            DeleteFileA(report.c_str());
        }
    };
    const std::string generator = generatorFolder + "Tabulon.exe", styleSheet = styleSheets + kStyleSheet + ".xsl";
    std::vector<double> launchingPass, launchesAlone, launchRatios;
    std::vector<UniqueKernelHandle> running;
    for (int round = 0; round <= 3; ++round) {
        double passTime = 0, aloneTime = 0;
        auto timePass = [&] {
            const Clock a = Now();
            TrayForm->ProcessFolder(fresh, kStyleSheet, false, false);
            passTime = Seconds(a, Now());
            awaitReports(madeByPasses);
        };
        auto timeAlone = [&] {
            const Clock a = Now();
            for (int i = 0; i < launches; ++i) {
                const std::string parameters = "\"" + fresh + "New " + std::to_string(i) + ".job\" \"" + styleSheet +
                                               "\" \"" + freshReports[static_cast<size_t>(i)] + "\"";
                SHELLEXECUTEINFOA launch{};
                launch.cbSize = sizeof(launch);
                launch.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
                launch.lpVerb = "open";
                launch.lpFile = generator.c_str();
                launch.lpParameters = parameters.c_str();
                launch.nShow = SW_SHOWNORMAL;
                if (ShellExecuteExA(&launch)) running.emplace_back(launch.hProcess);
            }
            aloneTime = Seconds(a, Now());
            for (const auto& process : running) WaitForSingleObject(process.get(), 120000);
            running.clear();
            awaitReports(madeAlone);
        };
        if (round % 2 == 0) {
            timePass();
            timeAlone();
        } else {
            timeAlone();
            timePass();
        }
        if (round == 0) continue;  // warm-up
        launchingPass.push_back(passTime);
        launchesAlone.push_back(aloneTime);
        launchRatios.push_back(passTime / aloneTime);
    }
    std::printf("pass launching %d reports (a tick every %d s): %.1f ms, %.1f ms a report\n", launches,
                settings::kDefaultIntervalSeconds, Median(launchingPass) * 1000, Median(launchingPass) * 1000 / launches);
    std::printf("the same %d launches alone: %.1f ms\n", launches, Median(launchesAlone) * 1000);
    std::printf("report pass/launches ratio: %.2f\n", Median(launchRatios));
    if (madeByPasses != 4 * launches || madeAlone != 4 * launches)
        std::printf("!! only %d of %d reports were made: %d of %d by the passes, %d of %d by the launches alone\n",
                    madeByPasses + madeAlone, 8 * launches, madeByPasses, 4 * launches, madeAlone, 4 * launches);
    std::printf("(a pass that waited for the next tick after each launch: about %d s)\n",
                (launches - 1) * settings::kDefaultIntervalSeconds);

    Application().DestroyForms();
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Tabulon");
    DeleteFileA((generatorFolder + "launches.txt").c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvane\\Tabulon");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Linkora");
    RemoveTree(root);
    return 0;
}
