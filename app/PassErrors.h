// Errors that a pass meets with one file and that would come back on every
// pass while their cause stays: a conversion log that cannot be written, a
// style sheet file that cannot be read. The pass goes on without that file;
// each error is shown once, again when its message changes, and again when
// it comes back after its cause was mended.
#pragma once
#include <map>
#include <string>

class TPassErrors {
public:
    // Shows the error in the standard error box, unless this very message
    // was shown for the file already.
    void Failed(const std::string& file, const std::string& message);
    // The file works again: its next failure is shown.
    void Mended(const std::string& file);

private:
    // The message last shown, by the file's path key.
    std::map<std::string, std::string> shown_;
};
