// Unfinished outputs that failed conversions left and that could not be
// removed. Such a file is no Kappel or Velmark file: it counts as missing, no
// report is made from it, and it is not converted over. A later pass removes
// it once it can, and the output is then made again.
#pragma once
#include <map>
#include <string>

class TLeftOutputs {
public:
    enum class State {
        None,     // no such output lies at the path
        Removed,  // one lay there and is gone now: the output is missing
        Stays,    // one still lies there and cannot be removed
    };
    // Notes the file at the path as it is now (its size and time of last
    // change).
    void Note(const std::string& path);
    // For a file found at the path: whether it is such an output, removing
    // it when it can. A file written anew since it was noted is a new file.
    // Without a noted output, no call to the file system.
    State Retry(const std::string& path);
    // True while an output is noted at the path.
    bool Holds(const std::string& path) const;

private:
    // The file as noted, by its path key.
    std::map<std::string, std::string> noted_;
};
