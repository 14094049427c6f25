// Where the converter libraries are: the families' registry entries under
// HKEY_LOCAL_MACHINE, the libraries' files, the language file and geodata folder.
#pragma once
#include <cstdint>
#include <string>

enum ConverterFamily : int { cfValdric = 0, cfMorvale = 1, cfScribona = 2 };

// Sets keyPath to the family's key (without a leading separator); a family
// outside 0 to 2 leaves it unchanged and gives false.
bool GetConverterKeyPath(int family, std::string& keyPath);
// The family's library file prefix, or empty.
std::string GetConverterPrefix(int family);

// Full path of the family's newest library, or empty. A family whose
// "Directory" is missing or empty has no library, as one without a key.
std::string FindNewestConverter(int family);
// Sets path to folder + prefix + number + ".dll" for the highest-numbered
// library file in folder; leaves it unchanged when there is none.
void FindNumberedConverter(const std::string& prefix, const std::string& folder, std::string& path);
// Full path of the library registered for exactly this job version, or empty
// (also when the family's "Directory" is missing or empty).
std::string FindConverterForVersion(int family, int16_t version);
// False (and nothing changed) when the key cannot be opened. The geodata
// folder is set only when the shared key opens.
bool ReadConverterSettings(const std::string& keyPath, std::string& languageFile, std::string& geoDataFolder);

// 1070 gives "10.70", 65 gives ".65", 5 gives ".5".
std::string FormatJobVersion(int16_t version);
