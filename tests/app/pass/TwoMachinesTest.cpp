// Two copies of the real program on two machines watching one folder, as
// the PCs of an office watch a folder on its file server: the second machine
// is a Wine prefix of its own with a Wine server of its own, which shares
// with this one only the files (and what Windows enforces across machines
// over a file share: exclusive creates and byte-range locks).
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include "../JobTestSupport.h"
#include "../RunningProgram.h"
#include "../UnixSide.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";
constexpr int kJobs = 6;

// The program's own view of the machine-wide keys: where the converters and
// the report generator are registered for it.
std::string MachineKeyInRegedit() {
    return sizeof(void*) == 4 ? "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Orvane" : "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane";
}

// The parts one after another. (GCC 12 warns falsely of overlapping copies in
// chains of + on strings.)
template <typename... Parts>
std::string Join(const Parts&... parts) {
    std::string joined;
    (joined.append(parts), ...);
    return joined;
}

// A value's text in a registry file of the old format.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The other machine: a copy of the test bed's template prefix under a Wine
// server of its own. It sees this machine's files through its Z: drive.
class OtherMachine {
public:
    OtherMachine() : prefix_("/tmp/halvorn-other-" + std::to_string(GetCurrentProcessId())) {
        made_ = RunUnixScript(Join("rm -rf ", prefix_, " && cp -a /root/prefix ", prefix_), 120000);
    }
    ~OtherMachine() { RunUnixScript(Join(Wine("/usr/lib/wine/wineserver -k"), "; rm -rf ", prefix_), 60000); }
    bool Made() const { return made_; }

    // The path under which the other machine sees a path of this one.
    static std::string Seen(const std::string& path) {
        std::string seen = Join("Z:", UnixPathOf(path));
        std::replace(seen.begin(), seen.end(), '/', '\\');
        if (!path.empty() && path.back() == '\\' && seen.back() != '\\') seen += '\\';
        return seen;
    }
    // Writes the program's settings, the converters' and the report
    // generator's keys of this machine into the other one, every path as the
    // other machine sees it.
    bool CopyRegistry(const TempDir& scratch) const {
        std::ofstream file(scratch / "other.reg", std::ios::binary);
        file << "REGEDIT4\r\n";
        Export(file, HKEY_CURRENT_USER, "Software\\Orvane", "HKEY_CURRENT_USER\\Software\\Orvane");
        Export(file, HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane", MachineKeyInRegedit());
        file.close();
        return RunUnixScript(Wine(Join("/usr/lib/wine/wine64 regedit /S '", UnixPathOf(scratch / "other.reg"), "'")),
                             120000);
    }
    // Starts a program there; it runs on until the machine goes.
    bool Start(const std::string& program) const {
        return RunUnixScript(Join("(", Wine(Join("/usr/lib/wine/wine64 '", Seen(program), "'")), " >/dev/null 2>&1 &)"));
    }
    // Its program windows and shown message boxes, as "forms F boxes B".
    std::string Census(const TempDir& scratch) const {
        const std::string driver = TestProgramFolder() + "..\\fixtures\\window_driver\\window_driver.exe";
        const std::string out = scratch / "census.txt";
        DeleteFileA(out.c_str());
        RunUnixScript(Join(Wine(Join("/usr/lib/wine/wine64 '", Seen(driver), "' census")), " >'", UnixPathOf(out), "'"),
                      120000);
        std::string census = ReadTextFile(out);
        while (!census.empty() && (census.back() == '\n' || census.back() == '\r')) census.pop_back();
        return census;
    }
    // The machine goes at once, with every program on it: as a PC whose
    // power fails.
    bool PowerCut() const { return RunUnixScript(Wine("/usr/lib/wine/wineserver -k"), 60000); }

private:
    std::string Wine(const std::string& command) const {
        return Join("env -i HOME=/root PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY=:99 WINEDEBUG=-all "
                    "WINEDLLOVERRIDES='mscoree=;mshtml=;winemenubuilder.exe=' WINEPREFIX=",
                    prefix_, " ", command);
    }
    // Appends the key and everything below it in the format of regedit.
    static void Export(std::ofstream& file, HKEY root, const std::string& key, const std::string& as) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
        const UniqueHKey keyHandle(opened);
        file << "\r\n[" << as << "]\r\n";
        char name[256];
        BYTE data[2048];
        for (DWORD index = 0;; ++index) {
            DWORD nameSize = sizeof(name), dataSize = sizeof(data) - 1, type = 0;
            if (RegEnumValueA(opened, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
            std::string valueName = "@";
            if (nameSize) valueName = '"' + Escaped(name) + '"';
            if (type == REG_DWORD) {
                DWORD value = 0;
                std::memcpy(&value, data, sizeof(value));
                char hex[16];
                std::snprintf(hex, sizeof(hex), "%08lx", static_cast<unsigned long>(value));
                file << valueName << "=dword:" << hex << "\r\n";
            } else if (type == REG_SZ) {
                data[dataSize] = 0;
                std::string text = reinterpret_cast<const char*>(data);
                // A path of this machine's drive C:.
                if (text.size() > 2 && (text[0] == 'C' || text[0] == 'c') && text[1] == ':') text = Seen(text);
                file << valueName << "=\"" << Escaped(text) << "\"\r\n";
            }
        }
        for (DWORD index = 0;; ++index) {
            DWORD nameSize = sizeof(name);
            if (RegEnumKeyExA(opened, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            Export(file, opened, name, Join(as, "\\", std::string(name)));
        }
    }

    std::string prefix_;
    bool made_ = false;
};

class TwoMachinesTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
        InstallFixtureConverters(libraries);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
        StoreEntry("Folder1", jobs.Path(), "Stakeout", true, true);
    }
    static long Lines(const std::string& path) {
        const std::string text = ReadTextFile(path);
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }
    std::string Job(int i) const { return Join(jobs.Path(), "job", std::to_string(i), ".job"); }
    std::string Report(int i) const { return Join(jobs.Path(), "job", std::to_string(i), "(Stakeout).htm"); }
    // How often each report was launched, from either machine, by the file
    // it names.
    std::map<std::string, int> LaunchesByReport() const {
        std::map<std::string, int> launches;
        for (const auto& launch : generator.Launches()) {
            const std::vector<std::string> parts = QuotedParts(ParametersOf(launch.CommandLine));
            if (parts.size() == 3) ++launches[UnixPathOf(parts[2])];
        }
        return launches;
    }
    // The windows this machine's copy shows: none while it only watches.
    static size_t BoxesOf(const RunningProgram& program) { return program.ShownWindows().size(); }
    TempDir libraries, jobs, scratch;
};

TEST_F(TwoMachinesTest, EachOutputIsMadeOnceAndEachReportLaunchedOnceAndAGoneCopysJobIsTakenOver) {
    OtherMachine other;
    ASSERT_TRUE(other.Made());
    ASSERT_TRUE(other.CopyRegistry(scratch));
    ASSERT_TRUE(other.Start(ProgramPath()));
    auto program = std::make_unique<RunningProgram>();
    ASSERT_TRUE(program->Started());
    // Both copies watch before the jobs come: a copy's first start in a Wine
    // server of its own can take a while (its desktop and tray are started
    // with it), and one that comes late would find the work done.
    HWND tray = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tray = program->TrayWindow()) != nullptr; }, 60000));
    program->WaitForMessageLoop(tray);
    ASSERT_TRUE(WaitUntil([&] { return other.Census(scratch) == "forms 3 boxes 0"; }, 180000));
    // Each conversion takes a while, so that the copies meet at the same jobs.
    for (int i = 0; i < kJobs; ++i) WriteTextFile(Job(i), "inspect.pelqor=1,1200\ntranslate=count,sleep:300\n");
    const auto allDone = [&] {
        for (int i = 0; i < kJobs; ++i)
            if (!FileExists(ChangeFileExt(Job(i), ".kpl")) || !FileExists(ChangeFileExt(Job(i), ".vmk")) ||
                !FileExists(Report(i)))
                return false;
        return true;
    };
    ASSERT_TRUE(WaitUntil(allDone, 180000));
    // Both machines worked, every output by exactly one converter call.
    for (int i = 0; i < kJobs; ++i) EXPECT_EQ(Lines(Job(i) + ".translated"), 2) << i;
    std::map<std::string, int> expected;
    for (int i = 0; i < kJobs; ++i) expected[UnixPathOf(Report(i))] = 1;
    EXPECT_EQ(LaunchesByReport(), expected);
    EXPECT_EQ(BoxesOf(*program), 0u);
    EXPECT_EQ(other.Census(scratch), "forms 3 boxes 0");

    // The other machine alone takes a new job, and is half-way through it
    // when its power fails.
    ASSERT_TRUE(program->End());
    const std::string gate = jobs / "gate.open";
    const std::string held = jobs / "held.job";
    WriteTextFile(held,
                  "inspect.pelqor=1,1200\ntranslate=count,partial,waitfile:" + OtherMachine::Seen(gate) + "\n");
    ASSERT_TRUE(WaitUntil([&] { return Lines(held + ".gated") == 1; }, 60000));
    program = std::make_unique<RunningProgram>();
    ASSERT_TRUE(program->Started());
    // This copy passes the held job by: it makes a later one meanwhile.
    WriteTextFile(jobs / "later.job", "inspect.pelqor=1,1200\n");
    ASSERT_TRUE(WaitUntil([&] { return FileExists(jobs / "later(Stakeout).htm"); }, 60000));
    EXPECT_EQ(Lines(held + ".gated"), 1);
    EXPECT_FALSE(FileExists(jobs / "held.kpl"));

    ASSERT_TRUE(other.PowerCut());
    WriteTextFile(gate, "");
    ASSERT_TRUE(WaitUntil([&] { return FileExists(jobs / "held(Stakeout).htm"); }, 60000));
    // This copy made both outputs of the held job anew.
    EXPECT_EQ(Lines(held + ".translated"), 3);
    EXPECT_NE(ReadTextFile(jobs / "held.kpl").find("library=pelqor\n"), std::string::npos);
    EXPECT_NE(ReadTextFile(jobs / "held.vmk").find("library=pelqor\n"), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(jobs / ".halvorn"); }));
    EXPECT_EQ(BoxesOf(*program), 0u);
}

}  // namespace
