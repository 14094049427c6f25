/*
 * Answers path and settings look-ups from maps, going to the registry or disk only on a miss; of
 * library loads, only the failures are kept. A folder's log is read at its first entry, then held
 * in memory and saved whole for a new line. MayConvert and LogWorks look nothing up themselves:
 * they judge by what earlier calls left in the maps.
 */
#include "convert/ConversionPass.h"
#include "convert/ConversionLog.h"
#include "convert/ConverterLibrary.h"
#include "convert/ConverterLocation.h"
#include "convert/JobFileNotices.h"
#include "platform/Exception.h"
#include "platform/PathKey.h"

const std::string& ConversionPass::NewestConverter(int family) {
    auto found = newest_.find(family);
    // An empty path is kept too, so a family without a converter is not searched for again. The
    // map never moves or drops its entries, so the returned reference holds as long as the pass.
    if (found == newest_.end()) found = newest_.emplace(family, FindNewestConverter(family)).first;
    return found->second;
}

const std::string& ConversionPass::ConverterForVersion(int family, int16_t version) {
    const std::pair<int, int16_t> key(family, version);
    auto found = forVersion_.find(key);
    if (found == forVersion_.end()) found = forVersion_.emplace(key, FindConverterForVersion(family, version)).first;
    return found->second;
}

bool ConversionPass::ConverterSettings(int family, std::string& languageFile, std::string& geoDataFolder) {
    auto found = settings_.find(family);
    if (found == settings_.end()) {
        Settings read;
        std::string keyPath;
        GetConverterKeyPath(family, keyPath);
        read.Opened = ReadConverterSettings(keyPath, read.LanguageFile, read.GeoDataFolder);
        found = settings_.emplace(family, std::move(read)).first;
    }
    if (!found->second.Opened) return false;
    languageFile = found->second.LanguageFile;
    geoDataFolder = found->second.GeoDataFolder;
    return true;
}

ConverterModule ConversionPass::LoadConverter(const std::string& path) {
    if (unloadable_.count(path)) return ConverterModule();
    DWORD error = ERROR_SUCCESS;
    ConverterModule library = LoadConverterLibrary(path, error);
    // A loaded library belongs to the caller and is not kept. An empty path lands here with
    // ERROR_SUCCESS, for which LoadFailure gives no text.
    if (!library) unloadable_.emplace(path, error);
    return library;
}

std::string ConversionPass::LoadFailure(const std::string& path) const {
    const auto found = unloadable_.find(path);
    if (found == unloadable_.end() || found->second == ERROR_SUCCESS) return {};
    return SystemErrorMessage(found->second);
}

bool ConversionPass::MayConvert() const {
    for (int family : {cfValdric, cfMorvale, cfScribona}) {
        const auto newest = newest_.find(family);
        // A family not looked up yet still counts as possible, so a fresh pass answers true.
        if (newest == newest_.end() || !unloadable_.count(newest->second)) return true;
    }
    return false;
}

void ConversionPass::WriteLogEntry(const std::string& folder, const std::string& message) {
    NoteTold(message);
    SYSTEMTIME today;
    GetLocalTime(&today);
    // The day is part of the line: after midnight the kept lines lack it.
    const std::string entry = LogEntryLine(message, today);
    auto [found, fresh] = logs_.try_emplace(PathKey(folder));
    FolderLog& log = found->second;
    if (fresh) {
        try {
            log.Lines = ReadConversionLog(folder);
        } catch (const EConversionLogError& error) {
            // The folder keeps its entry with no lines and this error, so later calls skip the
            // read and throw at the check below.
            log.Failure = error;
            throw;
        }
        log.Known.insert(log.Lines.begin(), log.Lines.end());
    }
    // Checked before the failure: a line the log already holds needs no write, so it passes even
    // after a failed save.
    if (log.Known.count(entry)) return;
    if (log.Failure) throw *log.Failure;
    log.Lines.push_back(entry);
    try {
        SaveConversionLog(folder, log.Lines);
    } catch (const EConversionLogError& error) {
        // Lines goes back to what it held before, and the entry stays out of Known, so repeating
        // it throws instead of passing as logged.
        log.Lines.pop_back();
        log.Failure = error;
        throw;
    }
    log.Known.insert(entry);
}

bool ConversionPass::LogWorks(const std::string& folder) const {
    const auto found = logs_.find(PathKey(folder));
    return found != logs_.end() && !found->second.Failure;
}

bool ConversionPass::FirstNotice(const std::string& jobPath, const std::string& message) {
    return !notices_ || notices_->NoteFirst(jobPath, message);
}

void ConversionPass::ShowWhenFree(std::function<void()> show) {
    if (showLater_)
        showLater_(std::move(show));
    else
        show();
}

void ConversionPass::NoteFault(const std::string& jobPath, int target) {
    if (notices_) notices_->NoteFault(jobPath, target);
}

bool ConversionPass::Faulted(const std::string& jobPath, int target) const {
    return notices_ && notices_->Faulted(jobPath, target);
}
