// One pass over the folder entries: what it keeps across its entries, and
// the work of each entry.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include "app/pass/PassHost.h"
#include "app/pass/PassMemory.h"
#include "convert/ConversionPass.h"

struct ListedFolder;

class TWatchPass {
public:
    TWatchPass(TPassHost& host, TPassMemory& memory);
    TWatchPass(const TWatchPass&) = delete;
    TWatchPass& operator=(const TWatchPass&) = delete;

    // The work of one folder entry within this pass: its folder and, with
    // subFolders, every folder below it.
    void ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark, bool subFolders);

    // Between two steps of a pass: lets the waiting messages through once the
    // pass has kept them waiting a while, so that the icon, its menu and the
    // windows answer during a long pass; false once the pass must end.
    bool NextStep();

    // The reports launched in this pass, so that no report is launched twice
    // in one pass, not even by two entries naming one folder.
    std::unordered_set<std::string> LaunchedReports;
    // The conversion look-ups whose answers hold for the pass, shared by its
    // entries.
    ConversionPass Conversions;
    // What the pass made and started, for the icon's tip.
    unsigned FilesMade = 0;
    unsigned ReportsStarted = 0;
    // The entries' folders the pass could not search, as entered, each once.
    std::vector<std::string> Unreachable;

private:
    // Tells once, in the folder's log, that a job taken by its short name
    // cannot be converted: the name of its output is another file's short name.
    void TellOutputNameTaken(const std::string& folder, const std::string& job, const std::string& output);
    // Tells once, in the folder's log and the recent activity (by the job
    // file that met it), that no work folder can be made or used there, so
    // that nothing can be made in that folder.
    void TellWorkFolderRefused(const std::string& folder, const std::string& job, DWORD reason);
    // Tells once, in the folder's log, of each entry left out for its name.
    void TellSkippedNames(const ListedFolder& listed);

    TPassHost& host_;
    TPassMemory& memory_;
    // When the pass last let the waiting messages through.
    ULONGLONG messagesLetThrough_ = GetTickCount64();
    std::unordered_set<std::string> unreachableKeys_;
};
