// The look-ups of job file conversion whose answers hold for a whole pass of
// the watch cycle: made once a pass instead of once for every job file. A
// failing pass over thousands of job files would otherwise ask the registry,
// the disk and the loader the same questions for each of them. Nothing
// outlives the pass: the next one asks afresh.
#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>
#include "convert/ConversionLog.h"
#include "convert/ConverterLibrary.h"

class JobFileNotices;

// What the user was told of one conversion (its log lines, the converter's
// reports, its fault, in order), for the program's record of its activity.
struct ConversionNotes {
    std::vector<std::string> Messages;
    // No family's newest converter recognised the job file.
    bool Unrecognised = false;
};

class ConversionPass {
public:
    ConversionPass() = default;
    // A pass of the watch cycle: what its conversions show the user is noted
    // in notices, which outlive the pass.
    explicit ConversionPass(JobFileNotices& notices) : notices_(&notices) {}

    // A box about one job file that need not be shown while the library
    // waits: handed to showLater, which shows it once the pass is over.
    using LaterShow = std::function<void(std::function<void()> show)>;
    void ShowLaterThrough(LaterShow showLater) { showLater_ = std::move(showLater); }
    // Shows the box through showLater, or at once without one.
    void ShowWhenFree(std::function<void()> show);

    // Marks a converter call as running for its lifetime.
    class CallScope {
    public:
        explicit CallScope(ConversionPass& pass) noexcept : pass_(pass) { pass_.callRunning_ = true; }
        ~CallScope() { pass_.callRunning_ = false; }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ConversionPass& pass_;
    };
    // True while a converter library converts a job file.
    bool CallRunning() const noexcept { return callRunning_; }

    // FindNewestConverter.
    const std::string& NewestConverter(int family);
    // FindConverterForVersion.
    const std::string& ConverterForVersion(int family, int16_t version);
    // ReadConverterSettings of the family's key, both texts starting empty.
    bool ConverterSettings(int family, std::string& languageFile, std::string& geoDataFolder);
    // LoadConverterLibrary; a path that could not be loaded is not tried again.
    ConverterModule LoadConverter(const std::string& path);
    // Why the library at path did not load, in the system's words; empty
    // when the pass did not try to load it or the system gave no reason.
    std::string LoadFailure(const std::string& path) const;
    // WriteLogEntry. Each folder's log is read once in the pass and its lines
    // kept: a folder with hundreds of failing job files would otherwise read
    // its whole log for each of them. A log that could not be read or
    // written is not tried again in the pass; its error is thrown again for
    // every entry it lacks.
    void WriteLogEntry(const std::string& folder, const std::string& message);
    // True when the pass has read the folder's log, and written it whenever
    // it had to, without an error.
    bool LogWorks(const std::string& folder) const;
    // False once the pass has found that no family's newest converter can be
    // loaded: a conversion then ends before it touches the job file, and
    // shows, logs and makes nothing.
    bool MayConvert() const;
    // Whether a message about a job file is for the user: once for the job
    // file as it is and the message in a pass of the watch cycle, always
    // otherwise.
    bool FirstNotice(const std::string& jobPath, const std::string& message);
    // A conversion of the job file ended in a fault. Within the watch cycle
    // that conversion is not run again while the file stays as it is.
    void NoteFault(const std::string& jobPath, int target);
    bool Faulted(const std::string& jobPath, int target) const;

    // The notes of the conversion that runs now; a new conversion starts
    // them afresh.
    void NewConversion() { notes_ = ConversionNotes(); }
    void NoteTold(const std::string& message) { notes_.Messages.push_back(message); }
    void NoteUnrecognised() noexcept { notes_.Unrecognised = true; }
    const ConversionNotes& Notes() const noexcept { return notes_; }

private:
    struct Settings {
        bool Opened = false;
        std::string LanguageFile, GeoDataFolder;
    };
    std::map<int, std::string> newest_;
    std::map<std::pair<int, int16_t>, std::string> forVersion_;
    std::map<int, Settings> settings_;
    struct FolderLog {
        std::vector<std::string> Lines;
        std::unordered_set<std::string> Known;
        std::optional<EConversionLogError> Failure;
    };
    // The libraries that did not load, with the system's reason.
    std::map<std::string, DWORD> unloadable_;
    // By the folder's path key.
    std::map<std::string, FolderLog> logs_;
    JobFileNotices* notices_ = nullptr;
    LaterShow showLater_;
    bool callRunning_ = false;
    ConversionNotes notes_;
};
