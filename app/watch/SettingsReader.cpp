/*
 * Reads typed values through one shared path, ReadOr, which turns a registry exception into the
 * fallback and queues an error text. It remembers what a failing value held, so the same failure
 * stays quiet on later reads. Add queues its text without that memory, and TakeReport joins the
 * queue and empties it.
 */
#include "app/watch/SettingsReader.h"
#include "platform/Exception.h"

namespace {

// What a value holds as stored, to tell a changed value from the same one.
std::string StoredForm(const TRegistry& registry, const std::string& name) {
    DWORD type = REG_NONE;
    std::string data;
    if (!registry.ReadRaw(name, type, data)) return "absent";
    // The type is part of the form, so the same data under another type counts as a change.
    return std::to_string(type) + ":" + data;
}

}  // namespace

template <typename T, typename Read>
T TSettingsReader::ReadOr(const TRegistry& registry, const std::string& entry, const std::string& name, T fallback,
                          Read read) {
    const std::string where = entry.empty() ? name : entry + "\\" + name;
    // Only registry exceptions are turned into the fallback; others go on to the caller.
    try {
        T value = read();
        // A good read forgets the failure, so the same bad content coming back later is reported
        // again.
        reported_.erase(where);
        return value;
    } catch (const ERegistryException& error) {
        const std::string stored = StoredForm(registry, name);
        auto found = reported_.find(where);
        if (found == reported_.end() || found->second != stored) {
            reported_[where] = stored;
            std::string text = error.what();
            if (!entry.empty()) text = "Folder entry \"" + entry + "\": " + text;
            pending_.push_back(text + "; the default is used until it is corrected");
        }
        return fallback;
    }
}

int TSettingsReader::Integer(const TRegistry& registry, const std::string& entry, const std::string& name,
                             int fallback) {
    // The read is passed as a lambda so that it throws inside ReadOr's try, not before the call.
    return ReadOr(registry, entry, name, fallback, [&] { return registry.ReadInteger(name); });
}

bool TSettingsReader::Boolean(const TRegistry& registry, const std::string& entry, const std::string& name,
                              bool fallback) {
    return ReadOr(registry, entry, name, fallback, [&] { return registry.ReadBool(name); });
}

std::string TSettingsReader::String(const TRegistry& registry, const std::string& entry, const std::string& name) {
    return ReadOr(registry, entry, name, std::string(), [&] { return registry.ReadString(name); });
}

void TSettingsReader::Add(const std::string& error) { pending_.push_back(error); }

std::string TSettingsReader::TakeReport() {
    std::string report;
    for (const auto& error : pending_) {
        // Only a text that follows another gets the separator, so the last one ends without a full
        // stop.
        if (!report.empty()) report += ".\n";
        report += error;
    }
    pending_.clear();
    return report;
}
