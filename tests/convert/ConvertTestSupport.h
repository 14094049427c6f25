// A machine with the fixture converter libraries installed and a folder of
// job files: the ground on which inspection and conversion tests stand.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include "convert/ConverterFixtures.h"
#include "support/TestSupport.h"

class ConverterTest : public HalvornTest {
protected:
    TempDir libraries;
    TempDir jobs;

    // The family's folder below libraries, with one copy of its fixture library
    // per version (prefix + version + ".dll"), each registered under "Versions".
    std::string InstallFamily(int family, std::initializer_list<int16_t> versions,
                              const std::string& fixture = "");
    // Folder and file of the family's library for a version.
    std::string LibraryPath(int family, int16_t version) const;
    // A job file with the given steering lines.
    std::string Job(const std::string& name, const std::string& content);
    // The families whose libraries were asked about the job, in order.
    std::string Asked(const std::string& jobPath) const;
    // The conversion log of the jobs folder, or empty.
    std::string Log() const;
    static bool Loaded(const std::string& libraryPath);
};
