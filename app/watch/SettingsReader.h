// Reads the tray controller's settings so that no stored value can lock the
// program out: a value that cannot be read gives its default, and its error
// is reported once. The same failure read again on later passes is not
// reported again; a value that changes and still fails is.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "platform/Registry.h"

class TSettingsReader {
public:
    // Each read takes the value from the key open in the registry object.
    // entry names the folder entry (the sub-key) it belongs to, or is empty
    // for a value of the settings key itself.
    int Integer(const TRegistry& registry, const std::string& entry, const std::string& name, int fallback);
    bool Boolean(const TRegistry& registry, const std::string& entry, const std::string& name, bool fallback);
    std::string String(const TRegistry& registry, const std::string& entry, const std::string& name);

    // Collects an error that is reported every time it happens.
    void Add(const std::string& error);
    // The errors to report since the last call, as one text; empty when none.
    std::string TakeReport();

private:
    template <typename T, typename Read>
    T ReadOr(const TRegistry& registry, const std::string& entry, const std::string& name, T fallback, Read read);

    // For every value whose failure has been reported: what it held then.
    std::map<std::string, std::string> reported_;
    std::vector<std::string> pending_;
};
