/*
 * Finds converter libraries through the registry: a family's key names the folder in "Directory",
 * and its "Versions" subkey pairs version numbers with file names. The newest library is the
 * highest number there, with a scan of the folder as fallback; a given job version needs an exact
 * match and has no fallback. The language file comes from the family's key, the geodata folder
 * from a key that the families share.
 */
#include "convert/ConverterLocation.h"
#include <vector>
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/NumberText.h"
#include "platform/Registry.h"

namespace {

// Indexed by ConverterFamily, as are the prefixes below: both arrays must keep the enum's order,
// and IsFamily its range.
constexpr const char* kFamilyKeys[] = {
    "SOFTWARE\\Orvane\\Linkora\\Device Drivers\\Valdric\\Converter",
    "SOFTWARE\\Orvane\\Linkora\\Device Drivers\\Morvale\\Converter",
    "SOFTWARE\\Orvane\\Linkora\\Device Drivers\\Scribona\\Converter",
};
constexpr const char* kFamilyPrefixes[] = {"pelqor", "darvix", "munto"};
constexpr char kShareKey[] = "SOFTWARE\\Orvane\\Share";

bool IsFamily(int family) { return family >= 0 && family <= 2; }

bool OpenFamilyKey(TRegistry& registry, int family) {
    return IsFamily(family) && registry.OpenKeyReadOnly(std::string("\\") + kFamilyKeys[family]);
}

// "Directory" of the open family key, ending in a separator; empty when the
// value is missing or empty. An empty folder would be the root of the current
// drive, where any library of a matching name would do.
std::string ConverterFolder(const TRegistry& registry) {
    const std::string directory = registry.ReadString("Directory");
    return directory.empty() ? std::string() : IncludeTrailingPathDelimiter(directory);
}

}  // namespace

bool GetConverterKeyPath(int family, std::string& keyPath) {
    if (!IsFamily(family)) return false;
    keyPath = kFamilyKeys[family];
    return true;
}

std::string GetConverterPrefix(int family) { return IsFamily(family) ? kFamilyPrefixes[family] : ""; }

std::string FindNewestConverter(int family) {
    std::string result;
    std::string folder;
    TRegistry registry(HKEY_LOCAL_MACHINE);
    if (OpenFamilyKey(registry, family)) {
        folder = ConverterFolder(registry);
        // "Versions" is opened relative to the family key, so "Directory" has to be read before
        // this.
        if (!folder.empty() && registry.OpenKeyReadOnly("Versions")) {
            double best = -1.0;
            std::vector<std::string> names;
            registry.GetValueNames(names);
            for (const auto& name : names) {
                double number = 0;
                if (!TryStrToFloat(name, number)) continue;
                // Compared as numbers, since as text "9.80" would beat "10.70". Starting from -1
                // lets a version 0 count, and of two equal numbers the first one listed stays.
                if (number > best) {
                    best = number;
                    result = folder + registry.ReadString(name);
                }
            }
            registry.CloseKey();
        }
    }
    // Also covers a registered file that is gone. When the scan finds nothing either, result keeps
    // the registered path.
    if (!FileExists(result) && !folder.empty()) FindNumberedConverter(GetConverterPrefix(family), folder, result);
    return result;
}

void FindNumberedConverter(const std::string& prefix, const std::string& folder, std::string& path) {
    long long best = -1;
    std::string bestText;
    bool found = false;
    ForEachFile(folder + prefix + "*.dll", faAnyFile, [&](const TSearchRec& entry) {
        std::string rest = entry.Name.size() > prefix.size() ? entry.Name.substr(prefix.size()) : std::string();
        const size_t point = rest.find('.');
        // The text between the prefix and the first point: "pelqor1070.dll" gives "1070". Names
        // where this is no whole number are passed over.
        const std::string text = point == std::string::npos ? std::string() : rest.substr(0, point);
        long long number = 0;
        if (!TryStrToInt(text, number)) return;
        if (number > best) {
            best = number;
            // The path is built from the text, not the number, so leading zeros in the file name
            // survive.
            bestText = text;
            found = true;
        }
    });
    if (found) path = folder + prefix + bestText + ".dll";
}

std::string FindConverterForVersion(int family, int16_t version) {
    const std::string versionText = FormatJobVersion(version);
    TRegistry registry(HKEY_LOCAL_MACHINE);
    if (!OpenFamilyKey(registry, family)) return {};
    const std::string folder = ConverterFolder(registry);
    if (folder.empty() || !registry.OpenKeyReadOnly("Versions")) return {};
    std::vector<std::string> names;
    registry.GetValueNames(names);
    // The names are compared as text: version 1070 looks for "10.70", and a value named "10.7"
    // does not match.
    for (const auto& name : names)
        if (name == versionText) return folder + registry.ReadString(name);
    return {};
}

bool ReadConverterSettings(const std::string& keyPath, std::string& languageFile, std::string& geoDataFolder) {
    TRegistry registry(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("\\" + keyPath)) return false;
    languageFile = registry.ReadString("Language File");
    registry.CloseKey();
    // A missing shared key is no failure: the result is still true and geoDataFolder keeps the
    // caller's text, so callers should pass it in empty.
    if (registry.OpenKeyReadOnly(std::string("\\") + kShareKey))
        geoDataFolder = registry.ReadString("CurrentGeoDataDirectory");
    return true;
}

std::string FormatJobVersion(int16_t version) {
    std::string digits = std::to_string(version);
    if (digits.size() <= 2) return "." + digits;
    // The last two digits are the minor part: 760 gives "7.60".
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}
