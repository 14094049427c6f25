// How long a pass of one folder entry takes in the steady state, where every
// output exists already, against the floor: a bare walk of the same tree that
// searches each folder once and makes the same existence tests.
//
//   folder_processing_bench [folders] [sub-folders per folder] [job files]
//
// Builds the tree in the temporary folder, measures both in alternation,
// prints the median of each and their ratio, and removes the tree again.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "app/ConvertControl.h"
#include "config/DefineFolders.h"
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

// The floor: one search per folder, the same existence tests as a pass.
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

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void SetString(HKEY root, const char* key, const char* name, const std::string& value) {
    HKEY opened = nullptr;
    RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
    UniqueHKey owner(opened);
    RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
}

}  // namespace

int main(int argc, char** argv) {
    const int folders = argc > 1 ? std::atoi(argv[1]) : 10;
    const int subFolders = argc > 2 ? std::atoi(argv[2]) : 9;
    const int jobs = argc > 3 ? std::atoi(argv[3]) : 10000;
    const int rounds = 7;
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
    std::vector<std::string> entries;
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
            made += std::max(0, count);
        }
    }

    Application().Initialize(GetModuleHandleA(nullptr));
    Application().CreateForm(TrayForm);
    Application().CreateForm(DefineFoldersForm);
    TrayForm->ProcessSubFolders = true;
    TrayForm->CheckTimer.SetInterval(0);

    std::vector<double> passTimes, floorTimes;
    int existing = 0;
    for (int round = 0; round <= rounds; ++round) {
        LARGE_INTEGER a, b, c;
        QueryPerformanceCounter(&a);
        for (const auto& entry : entries) TrayForm->ProcessFolder(entry, kStyleSheet, true, true);
        QueryPerformanceCounter(&b);
        existing = 0;
        for (const auto& entry : entries) existing += FloorWalk(entry, "htm");
        QueryPerformanceCounter(&c);
        if (round == 0) continue;  // warm-up
        passTimes.push_back(Seconds(a, b));
        floorTimes.push_back(Seconds(b, c));
    }
    const double pass = Median(passTimes), floor = Median(floorTimes);
    std::printf("job files: %d, existence tests that found a file per walk: %d\n", made, existing);
    std::printf("pass (ProcessFolder over all entries): %.1f ms\n", pass * 1000);
    std::printf("floor (one search per folder, same existence tests): %.1f ms\n", floor * 1000);
    std::printf("ratio: %.2f (target: at most 1.30)\n", pass / floor);

    Application().DestroyForms();
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvane\\Tabulon");
    RemoveTree(root);
    return 0;
}
