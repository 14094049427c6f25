/*
 * Builds the surroundings the conversion tests run in: copies of fixture libraries on disk,
 * matching registry entries, and job files. InstallFamily and LibraryPath compose file names by
 * the same rule, so a test can find, replace or delete a library that was installed earlier.
 */
#include "convert/ConvertTestSupport.h"
#include "convert/ConverterLocation.h"

std::string ConverterTest::InstallFamily(int family, std::initializer_list<int16_t> versions,
                                         const std::string& fixture) {
    const std::string prefix = GetConverterPrefix(family);
    const std::string folder = libraries / prefix + "\\";
    MakeDirectory(folder);
    std::vector<std::pair<std::string, std::string>> registered;
    for (int16_t version : versions) {
        const std::string file = prefix + std::to_string(version) + ".dll";
        InstallLibrary(fixture.empty() ? "fixture_" + prefix + ".dll" : fixture, folder + file);
        // For version 1070 this pairs the name "10.70" with the file pelqor1070.dll.
        registered.emplace_back(FormatJobVersion(version), file);
    }
    RegisterFamily(family, folder, "C:\\Languages\\" + prefix + ".lng", registered);
    return folder;
}

std::string ConverterTest::LibraryPath(int family, int16_t version) const {
    const std::string prefix = GetConverterPrefix(family);
    return libraries / prefix + "\\" + prefix + std::to_string(version) + ".dll";
}

std::string ConverterTest::Job(const std::string& name, const std::string& content) {
    WriteTextFile(jobs / name, content);
    return jobs / name;
}

std::string ConverterTest::Asked(const std::string& jobPath) const {
    std::string asked = ReadTextFile(jobPath + ".asked");
    // Line ends become spaces, so a list of families can be compared as one line.
    for (auto& c : asked)
        if (c == '\n') c = ' ';
    return asked;
}

std::string ConverterTest::Log() const { return ReadTextFile(jobs / "Halvorn.log"); }

// GetModuleHandleA adds no reference, so asking does not keep the library loaded.
bool ConverterTest::Loaded(const std::string& libraryPath) { return GetModuleHandleA(libraryPath.c_str()) != nullptr; }
