// What the tray icon tells the user at a glance: whether the program watches,
// is paused, or needs the user (a folder it cannot reach, a check that
// stopped), and what the last check made. Turned into the icon's tip and the
// look of its icon.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

enum class TrayLook { Plain, Paused, Attention };

// The longest tip the notification area shows, in characters, without the
// closing zero.
inline constexpr size_t kLongestTrayTip = 127;

class TTrayStatus {
public:
    void SetPaused(bool paused) noexcept { paused_ = paused; }
    // A box about a folder or a job file waits for the user's click.
    void SetBoxWaiting(bool waiting) noexcept { boxWaiting_ = waiting; }
    // A check is about to run over this many folders at this interval.
    void Watching(size_t folders, int intervalSeconds) noexcept;
    // A check ended at the given local time, having made these files and
    // started these reports; the folders it could not reach, as entered.
    void CheckEnded(const SYSTEMTIME& at, unsigned filesMade, unsigned reportsStarted,
                    std::vector<std::string> unreachable);
    // A check stopped with an error before it was done.
    void CheckStopped(const std::string& error);

    TrayLook Look() const noexcept;
    // The tip, at most kLongestTrayTip characters, first word "Halvorn". Paths
    // and messages are texts of the system code page.
    std::wstring Tip() const;

private:
    bool paused_ = false;
    bool boxWaiting_ = false;
    size_t folders_ = 0;
    int intervalSeconds_ = 0;
    bool checked_ = false;
    std::wstring checkedAt_;
    unsigned filesMade_ = 0;
    unsigned reportsStarted_ = 0;
    std::vector<std::string> unreachable_;
    bool stopped_ = false;
    std::string error_;
};

// A time of day in the user's own time format, without seconds.
std::wstring UserTimeOfDay(const SYSTEMTIME& at);
// The first words of a message in the code page, on one line: blanks run
// together, and cut after at most longest + 1 whole characters, so that a
// message that goes on shows it was cut.
std::wstring FirstWords(const std::string& message, size_t longest, UINT codePage = CP_ACP);
