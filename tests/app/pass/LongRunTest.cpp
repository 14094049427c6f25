// The program runs for months over whatever lands in its folders: many passes
// with a failing converter, and job files of every odd kind.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

void StoreEntry(const std::string& path, bool kappel, bool velmark) {
    const std::string key = std::string(kSettings) + "\\Folder1";
    SetRegString(HKEY_CURRENT_USER, key, "Path", path);
    SetRegString(HKEY_CURRENT_USER, key, "StyleSheet", "<None>");
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToKappel", kappel ? 1 : 0);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToVelmark", velmark ? 1 : 0);
}

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// What a long run could use up.
struct ProcessResources {
    DWORD Handles = 0;
    DWORD GdiObjects = 0;
    DWORD UserObjects = 0;
    int Windows = 0;

    static ProcessResources Now() {
        ProcessResources now;
        GetProcessHandleCount(GetCurrentProcess(), &now.Handles);
        now.GdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        now.UserObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&now.Windows));
        return now;
    }
};

class LongRunTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        InstallFixtureConverters(libraries);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
        CreateForms();
    }
    // A tick as the timer delivers it.
    static void Tick() { Application().Guard([] { TrayForm->CheckTimerTimer(); }); }
    TempDir libraries;
};

TEST_F(LongRunTest, AThousandPassesWithAFailingConverterUseNothingUpAndStackNoBoxes) {
    TempDir root;
    const std::string f = root.Path();
    MakeDirectory(f + "Sub");
    // Each pass: an error reported through the callback, and a fault inside
    // the library's inspection (each shown once). A fault inside the conversion
    // shows the configuration window, which holds every later pass; the
    // converter test runs that one many times over.
    WriteTextFile(f + "reports.job", "inspect.munto=1,300\ntranslate=error:bad point,nooutput\n");
    WriteTextFile(f + "Sub\\inspect.job", "inspect.munto=fault\n");
    WriteTextFile(f + "good.job", "inspect.pelqor=1,1200\n");
    SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 1);
    StoreEntry(f, true, false);
    TrayForm->Pause1->SetChecked(false);
    TrayForm->CheckTimer.SetInterval(0);

    // While a box is open, ticks keep coming; none may open a second box.
    int open = 0, mostOpen = 0;
    messages->OnShow = [&](const ShownMessage&) {
        mostOpen = std::max(mostOpen, ++open);
        Tick();
        --open;
    };
    for (int round = 0; round < 3; ++round) Tick();
    Application().ProcessMessages();
    ASSERT_TRUE(FileExists(f + "good.kpl"));
    const size_t shownBefore = messages->Shown.size();
    const ProcessResources before = ProcessResources::Now();

    constexpr int kPasses = 1000;
    for (int round = 0; round < kPasses; ++round) Tick();
    TrayForm->Pause1->SetChecked(true);
    Application().ProcessMessages();

    const ProcessResources after = ProcessResources::Now();
    EXPECT_EQ(after.Handles, before.Handles);
    EXPECT_EQ(after.GdiObjects, before.GdiObjects);
    EXPECT_EQ(after.UserObjects, before.UserObjects);
    EXPECT_EQ(after.Windows, before.Windows);
    EXPECT_EQ(mostOpen, 1);
    EXPECT_FALSE(TrayForm->Busy);
    // The converter's error and the inspection fault were each shown once, in
    // the first pass, for the job files as they are.
    EXPECT_EQ(messages->Shown.size(), shownBefore);
    int inspectionFaults = 0;
    for (const auto& shown : messages->Shown)
        if (shown.Text.find("inspect.job") != std::string::npos) ++inspectionFaults;
    EXPECT_EQ(inspectionFaults, 1);
}

TEST_F(LongRunTest, OddJobFilesAreEachConvertedRefusedWithALogLineOrSkippedAndThePassGoesOn) {
    TempDir jobs;
    const std::string f = jobs.Path();
    const std::string valdric = "inspect.pelqor=1,1200\n";
    enum class Outcome { Converted, Logged, Skipped };
    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 251 == '=' ? 0 : (i * 7919) % 251);
    const std::string nearLimit = f + std::string(259 - f.size() - 4, 'n') + ".job";
    ASSERT_EQ(nearLimit.size(), 259u);
    const struct {
        std::string name;
        std::string content;
        Outcome outcome;
    } cases[] = {
        {"empty.job", "", Outcome::Skipped},
        {"garbage.job", garbage, Outcome::Skipped},
        {"big.job", valdric + std::string(50u * 1024 * 1024, 'x'), Outcome::Converted},
        {"with spaces in its name.job", valdric, Outcome::Converted},
        {".leading dot.job", valdric, Outcome::Converted},
        {"..two leading dots.job", valdric, Outcome::Converted},
        {"Stra\xDF" "e \xC4\xD6\xDC \xE9t\xE9.job", valdric, Outcome::Converted},
        {nearLimit.substr(f.size()), valdric, Outcome::Converted},
        // No Velmark file from a Valdric job below 11.00, nor a Kappel file
        // without a library for its version: both logged.
        {"old valdric.job", "inspect.pelqor=1,1050\n", Outcome::Logged},
        {"zz last.job", valdric, Outcome::Converted},
    };
    std::vector<const void*> unmade;
    for (const auto& c : cases) {
        WriteTextFile(f + c.name, c.content);
        // A file system whose Unix side has no letters beyond ASCII (the test
        // bed's) cannot hold every name of the code page.
        if (!FileExists(f + c.name)) {
            std::printf("[  NOTE    ] this file system cannot hold the name \"%s\"\n", c.name.c_str());
            unmade.push_back(&c);
        }
    }
    ASSERT_LE(unmade.size(), 1u);
    StoreEntry(f, true, true);

    for (int round = 0; round < 2; ++round) {
        TrayForm->Pause1->SetChecked(false);
        Tick();
        TrayForm->Pause1->SetChecked(true);
        EXPECT_FALSE(TrayForm->Busy);
        EXPECT_TRUE(messages->Shown.empty()) << messages->Texts().front();
        const std::string log = ReadTextFile(f + "Halvorn.log");
        for (const auto& c : cases) {
            if (std::find(unmade.begin(), unmade.end(), &c) != unmade.end()) continue;
            const bool converted = c.outcome == Outcome::Converted;
            EXPECT_EQ(FileExists(ChangeFileExt(f + c.name, ".kpl")), converted) << c.name;
            EXPECT_EQ(FileExists(ChangeFileExt(f + c.name, ".vmk")), converted) << c.name;
            EXPECT_EQ(log.find(f + c.name) != std::string::npos, c.outcome == Outcome::Logged) << c.name;
        }
    }
}

}  // namespace
