// What the folder processing and style sheet tests share: the fixture report
// generator installed in a folder of its own, a style sheet folder registered
// for the user, the two forms, and actions run from inside a pass.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "platform/Handles.h"
#include "support/TestSupport.h"

// The folder of the running test program, ending with "\".
std::string TestProgramFolder();

// One launch as the fixture report generator recorded it.
struct RecordedLaunch {
    int ArgumentCount = 0;  // the program itself included
    std::string CommandLine;
};

// The fixture report generator, copied as Tabulon.exe into a fresh folder.
class InstalledReportGenerator {
public:
    InstalledReportGenerator();
    const std::string& Folder() const { return folder_.Path(); }
    // Writes the install folder as the machine key's default value.
    void Register(const std::string& installFolder) const;
    void Register() const { Register(Folder()); }
    // Writes it in the registry view that is not the test program's own, as
    // a report generator of the other bitness registers itself.
    void RegisterInOtherView(const std::string& installFolder) const;
    // While held, started generators record their launch but wait with the report.
    void Hold(bool held) const;
    std::vector<RecordedLaunch> Launches() const;
    // The launches as (report, input) pairs, sorted.
    std::vector<std::pair<std::string, std::string>> Reports() const;
    // Waits until no report generator process runs any more.
    static bool WaitUntilIdle(DWORD timeoutMs = 30000);

private:
    TempDir folder_;
};

// The parameters part of a recorded command line: what follows the program.
std::string ParametersOf(const std::string& commandLine);
// The quoted parts of a parameters text, without their quotes.
std::vector<std::string> QuotedParts(const std::string& parameters);
// The command line the program builds for three paths.
std::string QuotedParameters(const std::string& input, const std::string& styleSheet, const std::string& report);

// A style sheet folder, registered as the user's report generator settings.
class StyleSheetFolder {
public:
    const std::string& Path() const { return folder_.Path(); }
    // Registers StyleSheetFile as a file in this folder.
    void Register() const;
    // Writes name + extension with a declaration of the report extension.
    void Add(const std::string& fileName, const std::string& reportExtension) const;

private:
    TempDir folder_;
};

// The style sheet line that declares a report extension.
std::string ExtensionDeclaration(const std::string& extension);

// One fixture converter library per family in a folder of its own below
// libraries, registered for a single version: Valdric 12.00, Morvale 5.00,
// Scribona 3.00.
void InstallFixtureConverters(const TempDir& libraries);
// Stores the Valdric converters' folder as a number: reading it, inside a
// pass that converts a job file, fails and stops the check.
void StoreValdricFolderOfTheWrongType();

// Runs actions posted to a window of its own: a pass lets the waiting
// messages through after a launch, and so runs the actions posted before.
class PostedActions {
public:
    PostedActions();
    void Post(std::function<void()> action);

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::vector<std::function<void()>> actions_;
    UniqueWindow window_;
};

// Holds a file open for writing, as a program copying it in would.
class OpenForWriting {
public:
    explicit OpenForWriting(const std::string& path);
    bool IsOpen() const { return static_cast<bool>(handle_); }

private:
    UniqueKernelHandle handle_;
};

// Stores a folder entry under the settings key as the configuration window does.
void StoreEntry(const std::string& name, const std::string& path, const std::string& styleSheet, bool kappel,
                bool velmark);

// A clean registry with the report generator installed and a style sheet
// folder registered, then the tray form and the configuration window. The
// watch timer runs at the program's default interval, as a new user's does,
// and "Pause" is checked, so that its ticks do nothing.
class JobTest : public HalvornTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the two forms; a test changes the registry facts before.
    void CreateForms();
    // One tick that passes the guards, through the application's guard as the
    // timer delivers it.
    static void Pass();

    InstalledReportGenerator generator;
    StyleSheetFolder styleSheets;
};
