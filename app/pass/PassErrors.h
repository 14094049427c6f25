// Errors that a pass meets with one folder or one job file and that would
// come back on every pass while their cause stays: a conversion log that
// cannot be written, a style sheet file that cannot be read, a fault in a
// converter library. The pass goes on without that file; each error is shown
// once, again when its message changes, and again when it comes back after
// its cause was mended.
//
// Their boxes are shown once the pass is over, not between its steps: while
// one waits for its click, the ticks go on running passes for every folder.
// Boxes of later passes wait until the open one is clicked away, one at a time.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>

class TPassErrors {
public:
    // The error, for the standard error box after the pass, unless this very
    // message was shown for the file already.
    void Failed(const std::string& file, const std::string& message);
    // The file works again: its next failure is shown.
    void Mended(const std::string& file);
    // Another box about one file, to be shown after the pass.
    void Later(std::function<void()> show);

    // Shows the boxes that wait, one after another, while the program may go
    // on; called again while one is open, it leaves them to that call.
    void ShowWaiting(const std::function<bool()>& mayGoOn);
    // True while boxes wait or one of them is open.
    bool Pending() const noexcept { return !waiting_.empty() || showing_; }
    // True while one of them is open.
    bool Showing() const noexcept { return showing_; }

private:
    // The message last shown, by the file's path key.
    std::map<std::string, std::string> shown_;
    std::deque<std::function<void()>> waiting_;
    bool showing_ = false;
};
