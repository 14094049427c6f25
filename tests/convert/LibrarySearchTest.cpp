// Where libraries are looked for once the program has started: a converter's
// dependencies in its own folder, never in the folder the program was started
// from; system libraries in the system folder only; and no converter at all
// for a family whose folder is not named.
#include <windows.h>
#include <algorithm>
#include <vector>
#include "convert/ConverterFixtures.h"
#include "convert/ConverterLibrary.h"
#include "convert/ConverterLocation.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/ImportedLibraries.h"
#include "platform/LibrarySearch.h"
#include "platform/PathKey.h"
#include "support/TestSupport.h"

namespace {

constexpr char kDependency[] = "halvorn_fixture_dependency.dll";

std::string DependencyFixture() { return FixtureLibrary(std::string("dependency\\") + kDependency); }

// Makes the folder the current one for its lifetime, as a user's shortcut or
// a file manager does for the program it starts.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder) {
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        previous_ = previous;
        EXPECT_TRUE(SetCurrentDirectoryA(folder.c_str())) << folder;
    }
    ~ScopedCurrentFolder() { SetCurrentDirectoryA(previous_.c_str()); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::string previous_;
};

// Puts a folder first on PATH for its lifetime, as a vendor's installer does
// for its shared runtime.
class ScopedPathFolder {
public:
    explicit ScopedPathFolder(const std::string& folder) {
        char previous[32768] = {};
        const DWORD length = GetEnvironmentVariableA("PATH", previous, sizeof(previous));
        had_ = length > 0 && length < sizeof(previous);
        previous_ = had_ ? previous : "";
        SetEnvironmentVariableA("PATH", (folder + (had_ ? ";" + previous_ : std::string())).c_str());
    }
    ~ScopedPathFolder() { SetEnvironmentVariableA("PATH", had_ ? previous_.c_str() : nullptr); }
    ScopedPathFolder(const ScopedPathFolder&) = delete;
    ScopedPathFolder& operator=(const ScopedPathFolder&) = delete;

private:
    bool had_ = false;
    std::string previous_;
};

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

class LibrarySearchTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        // What the program does first at start.
        RestrictLibrarySearch();
    }
};

TEST_F(LibrarySearchTest, AConvertersDependencyIsFoundInItsOwnFolderAndNeverInTheCurrentOne) {
    TempDir current, converters;
    ASSERT_TRUE(CopyFileA(DependencyFixture().c_str(), (current / kDependency).c_str(), FALSE));
    InstallLibrary("fixture_dependent.dll", converters / "fixture_dependent.dll");
    ScopedCurrentFolder started(current.Path());

    EXPECT_FALSE(LoadConverterLibrary(converters / "fixture_dependent.dll"))
        << "the dependency was taken from the current folder";
    EXPECT_EQ(GetModuleHandleA(kDependency), nullptr);

    ASSERT_TRUE(CopyFileA(DependencyFixture().c_str(), (converters / kDependency).c_str(), FALSE));
    {
        const ConverterModule library = LoadConverterLibrary(converters / "fixture_dependent.dll");
        ASSERT_TRUE(library);
        const auto answer = FindConverterExport<int (*)()>(library, "FixtureDependentAnswer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(PathKey(ModulePath(GetModuleHandleA(kDependency))), PathKey(converters / kDependency));
    }
    EXPECT_EQ(GetModuleHandleA(kDependency), nullptr);
}

// A converter whose vendor keeps a shared runtime in a folder on PATH: the
// restricted search leaves PATH out (on Windows as under Wine), so the load
// is tried once more in the classic order, the converter's own folder first.
// The current folder is searched neither time.
TEST_F(LibrarySearchTest, AConvertersDependencyFoundOnlyInAFolderOnPathIsLoadedFromThere) {
    TempDir runtime, converters, current;
    ASSERT_TRUE(CopyFileA(DependencyFixture().c_str(), (runtime / kDependency).c_str(), FALSE));
    InstallLibrary("fixture_dependent.dll", converters / "fixture_dependent.dll");
    const ScopedPathFolder onPath(runtime.Path());
    const ScopedCurrentFolder started(current.Path());
    {
        DWORD error = ERROR_SUCCESS;
        const ConverterModule library = LoadConverterLibrary(converters / "fixture_dependent.dll", error);
        ASSERT_TRUE(library) << SystemErrorMessage(error);
        const auto answer = FindConverterExport<int (*)()>(library, "FixtureDependentAnswer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(PathKey(ModulePath(GetModuleHandleA(kDependency))), PathKey(runtime / kDependency));
    }
    EXPECT_EQ(GetModuleHandleA(kDependency), nullptr);

    // Beside the converter, the converter's own copy comes first.
    ASSERT_TRUE(CopyFileA(DependencyFixture().c_str(), (converters / kDependency).c_str(), FALSE));
    {
        const ConverterModule library = LoadConverterLibrary(converters / "fixture_dependent.dll");
        ASSERT_TRUE(library);
        EXPECT_EQ(PathKey(ModulePath(GetModuleHandleA(kDependency))), PathKey(converters / kDependency));
    }
    EXPECT_EQ(GetModuleHandleA(kDependency), nullptr);
}

TEST_F(LibrarySearchTest, AConverterWhoseDependencyIsNowhereDoesNotLoadAndTheSystemSaysWhy) {
    TempDir converters, current;
    InstallLibrary("fixture_dependent.dll", converters / "fixture_dependent.dll");
    // Only in the current folder, which no search of ours looks in.
    ASSERT_TRUE(CopyFileA(DependencyFixture().c_str(), (current / kDependency).c_str(), FALSE));
    const ScopedCurrentFolder started(current.Path());
    DWORD error = ERROR_SUCCESS;
    EXPECT_FALSE(LoadConverterLibrary(converters / "fixture_dependent.dll", error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleA(kDependency), nullptr);
    // No file at all is no missing dependency either; nothing is tried twice.
    EXPECT_FALSE(LoadConverterLibrary(converters / "pelqor9999.dll", error));
    EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(LibrarySearchTest, TheLibrariesALibraryNeedsAreReadFromItsFileWithoutLoadingIt) {
    const std::vector<std::string> names = ImportedLibraries(FixtureLibrary("fixture_dependent.dll"));
    EXPECT_NE(std::find_if(names.begin(), names.end(),
                           [](const std::string& name) { return lstrcmpiA(name.c_str(), kDependency) == 0; }),
              names.end());
    EXPECT_EQ(GetModuleHandleA("fixture_dependent.dll"), nullptr);
    TempDir other;
    WriteTextFile(other / "text.dll", "MZ but nothing more");
    EXPECT_TRUE(ImportedLibraries(other / "text.dll").empty());
    EXPECT_TRUE(ImportedLibraries(other / "missing.dll").empty());
}

TEST_F(LibrarySearchTest, ASystemLibraryComesFromTheSystemFolderOnly) {
    char system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    const UniqueModule richEdit = LoadSystemLibrary("riched20.dll");
    ASSERT_TRUE(richEdit);
    EXPECT_EQ(PathKey(ModulePath(richEdit.get())), PathKey(std::string(system) + "\\riched20.dll"));

    // A library of that name beside the program, or in the current folder,
    // is no system library: a bare name would have found either.
    TempDir current;
    ASSERT_TRUE(CopyFileA(DependencyFixture().c_str(), (current / kDependency).c_str(), FALSE));
    ScopedCurrentFolder started(current.Path());
    EXPECT_FALSE(LoadSystemLibrary(kDependency));
    EXPECT_FALSE(LoadSystemLibrary("fixture_dependent.dll"));
    ASSERT_TRUE(FileExists(FixtureLibrary("fixture_dependent.dll")));
}

TEST_F(LibrarySearchTest, AFamilyWithAnEmptyOrMissingFolderHasNoConverterEvenWithOneAtTheDriveRoot) {
    // The root of the current drive is where an empty folder used to lead.
    TempDir current;
    ScopedCurrentFolder started(current.Path());
    const std::string root = current.Path().substr(0, 3);
    const std::string rootLibrary = root + "darvix1070.dll";
    InstallLibrary("fixture_darvix.dll", rootLibrary);
    struct RemoveAtEnd {
        std::string Path;
        ~RemoveAtEnd() { DeleteFileA(Path.c_str()); }
    } removeAtEnd{rootLibrary};

    RegisterFamily(cfMorvale, "", "", {{"10.70", "darvix1070.dll"}});
    EXPECT_EQ(FindNewestConverter(cfMorvale), "");
    EXPECT_EQ(FindConverterForVersion(cfMorvale, 1070), "");

    DeleteRegValue(HKEY_LOCAL_MACHINE, FamilyKey(cfMorvale), "Directory");
    EXPECT_EQ(FindNewestConverter(cfMorvale), "");
    EXPECT_EQ(FindConverterForVersion(cfMorvale, 1070), "");
}

}  // namespace
