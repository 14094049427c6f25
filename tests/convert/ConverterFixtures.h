// Fixture converter libraries installed the way the maker's installer does:
// files in a folder and their registration under HKEY_LOCAL_MACHINE.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

// Full path of a fixture library ("fixture_pelqor.dll", ...) beside the test program.
std::string FixtureLibrary(const std::string& name);
// Copies a fixture library to path.
void InstallLibrary(const std::string& fixtureName, const std::string& path);

// The family's key under HKEY_LOCAL_MACHINE (without leading separator).
std::string FamilyKey(int family);
// Writes the family key: "Directory", "Language File" and one "Versions"
// value (name, file name) per pair, in order.
void RegisterFamily(int family, const std::string& directory, const std::string& languageFile,
                    const std::vector<std::pair<std::string, std::string>>& versions);
void SetGeoDataFolder(const std::string& folder);

// Sets a value of the user's locale and puts the old one back at the end.
class ScopedLocaleValue {
public:
    ScopedLocaleValue(LCTYPE type, const std::string& value);
    ~ScopedLocaleValue();
    ScopedLocaleValue(const ScopedLocaleValue&) = delete;
    ScopedLocaleValue& operator=(const ScopedLocaleValue&) = delete;

private:
    LCTYPE type_;
    std::string previous_;
};

// "key=value" lines of a fixture's output, or the empty text.
std::string OutputField(const std::string& content, const std::string& key);
