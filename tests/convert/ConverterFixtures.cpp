/*
 * Puts fixture libraries and their registry entries in place and reads back what a fixture wrote.
 * The registry helpers only add or replace values, so a second registration of a family keeps the
 * version names of the first.
 */
#include "convert/ConverterFixtures.h"
#include <sstream>
#include "convert/ConverterLocation.h"
#include "support/TestSupport.h"

std::string FixtureLibrary(const std::string& name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // If the path had no backslash, npos plus one would be 0 and the bare name would remain.
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

void InstallLibrary(const std::string& fixtureName, const std::string& path) {
    // FALSE lets the copy replace an existing file. A failed assertion leaves only this function;
    // the calling test runs on.
    ASSERT_TRUE(CopyFileA(FixtureLibrary(fixtureName).c_str(), path.c_str(), FALSE)) << fixtureName << " -> " << path;
}

std::string FamilyKey(int family) {
    std::string key;
    GetConverterKeyPath(family, key);
    return key;
}

void RegisterFamily(int family, const std::string& directory, const std::string& languageFile,
                    const std::vector<std::pair<std::string, std::string>>& versions) {
    const std::string key = FamilyKey(family);
    SetRegString(HKEY_LOCAL_MACHINE, key, "Directory", directory);
    SetRegString(HKEY_LOCAL_MACHINE, key, "Language File", languageFile);
    for (const auto& [name, file] : versions) SetRegString(HKEY_LOCAL_MACHINE, key + "\\Versions", name, file);
}

void SetGeoDataFolder(const std::string& folder) {
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Share", "CurrentGeoDataDirectory", folder);
}

ScopedLocaleValue::ScopedLocaleValue(LCTYPE type, const std::string& value) : type_(type) {
    // The old value is saved before the new one is set, so the destructor can restore it.
    char buffer[128] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof(buffer));
    previous_ = buffer;
    SetLocaleInfoA(LOCALE_USER_DEFAULT, type, value.c_str());
}

ScopedLocaleValue::~ScopedLocaleValue() { SetLocaleInfoA(LOCALE_USER_DEFAULT, type_, previous_.c_str()); }

std::string OutputField(const std::string& content, const std::string& key) {
    std::istringstream lines(content);
    std::string line;
    // Including the equals sign keeps "source.folder" from matching "source.folderZeroFilled".
    while (std::getline(lines, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return {};
}
