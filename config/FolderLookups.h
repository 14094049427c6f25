// Whether folders can be reached, asked on threads of their own. A folder on
// a share whose server is off takes the system's network time-out to answer,
// tens of seconds each; the window that asks must answer meanwhile. Each
// answer is announced to a window by a posted message and taken there, on
// the window's thread; the threads touch no window or form object.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TFolderLookups {
public:
    // True when the folder can be reached. Runs on a thread of its own.
    using LookUp = std::function<bool(const std::string& folder)>;

    struct Answer {
        std::string Folder;
        bool Reachable = true;
    };

    // Announces each answer by posting message to window.
    TFolderLookups(HWND window, UINT message);
    // Look-ups still running are left to end by themselves, unheard: the
    // owner never waits for a folder that hangs.
    ~TFolderLookups();
    TFolderLookups(const TFolderLookups&) = delete;
    TFolderLookups& operator=(const TFolderLookups&) = delete;

    // Whatever was asked before has no answer any more: what it finds may no
    // longer hold for what the owner shows now.
    void NewRound();
    // Asks about the folder, unless it is being asked in this round already.
    // False when no look-up could be started; its answer is then unknown.
    bool Ask(const std::string& folder);
    // The answers of this round that came since they were last taken.
    std::vector<Answer> TakeAnswers();
    // True while a folder asked in this round has no answer taken.
    bool Waiting() const noexcept { return !pending_.empty(); }

    // How a folder is looked up: whether it exists as a folder, unless a test
    // puts a folder that answers slowly in its place.
    LookUp Look = DefaultLookUp;

private:
    static bool DefaultLookUp(const std::string& folder);

    // What the look-ups share with their owner, kept alive by whichever of
    // them ends last.
    struct Shared;
    std::shared_ptr<Shared> shared_;
    unsigned round_ = 0;
    // The folders asked in this round that have no answer yet.
    std::set<std::string> pending_;
};
