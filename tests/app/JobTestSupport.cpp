/*
 * Prepares the surroundings in which folder checks are tested and reads back what they launched.
 * The fixture generator leaves its launches in a text file, which Launches parses and Reports
 * reduces to sorted pairs through ParametersOf and QuotedParts. JobTest ties it together: SetUp
 * fills the registry, CreateForms builds the forms with "Pause" checked, Pass runs a single check,
 * and TearDown lets held generators finish. CreateForms must come before Pass, which uses
 * TrayForm.
 */
#include "JobTestSupport.h"
#include <tlhelp32.h>
#include <algorithm>
#include <sstream>
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "convert/ConverterFixtures.h"
#include "convert/ConverterLocation.h"
#include "platform/Application.h"

std::string TestProgramFolder() {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    // The + 1 keeps the backslash: "C:\t\app\x.exe" gives "C:\t\app\", to which callers append
    // names directly.
    return path.substr(0, path.find_last_of('\\') + 1);
}

InstalledReportGenerator::InstalledReportGenerator() {
    const std::string built = TestProgramFolder() + "..\\fixtures\\report_generator\\Tabulon.exe";
    CopyFileA(built.c_str(), (Folder() + "Tabulon.exe").c_str(), FALSE);
}

void InstalledReportGenerator::Register(const std::string& installFolder) const {
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Tabulon", "", installFolder);
}

void InstalledReportGenerator::RegisterInOtherView(const std::string& installFolder) const {
    // Pointer size tells the test program's own bitness: a 32-bit build writes to the 64-bit view,
    // a 64-bit build to the 32-bit view.
    const REGSAM otherView = sizeof(void*) == 4 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Tabulon", 0, nullptr, 0,
                              KEY_ALL_ACCESS | otherView, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    // Takes over the key before the next assertion, which returns from the function when it fails.
    const UniqueHKey key(opened);
    // The null name addresses the key's default value; the + 1 counts the terminating null, which
    // belongs to REG_SZ data.
    ASSERT_EQ(RegSetValueExA(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(installFolder.c_str()),
                             static_cast<DWORD>(installFolder.size() + 1)),
              ERROR_SUCCESS);
}

void InstalledReportGenerator::Hold(bool held) const {
    if (held)
        WriteTextFile(Folder() + "hold", "");
    else
        DeleteFileA((Folder() + "hold").c_str());
}

// Each line holds an argument count, a tab and the command line: "4", tab, "T.exe a b c" becomes
// {4, "T.exe a b c"}. Lines without a tab are skipped, but text before the tab that is not a
// number makes std::stoi throw.
std::vector<RecordedLaunch> InstalledReportGenerator::Launches() const {
    std::vector<RecordedLaunch> launches;
    std::istringstream lines(ReadTextFile(Folder() + "launches.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        launches.push_back({std::stoi(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return launches;
}

std::vector<std::pair<std::string, std::string>> InstalledReportGenerator::Reports() const {
    std::vector<std::pair<std::string, std::string>> reports;
    for (const auto& launch : Launches()) {
        // "input" "style sheet" "report"
        const std::vector<std::string> parts = QuotedParts(ParametersOf(launch.CommandLine));
        // A launch without exactly three quoted parameters is left out. The report comes first in
        // the pair, so sorting orders by report and then input, and a test need not know the order
        // of the launches.
        if (parts.size() == 3) reports.emplace_back(parts[2], parts[0]);
    }
    std::sort(reports.begin(), reports.end());
    return reports;
}

namespace {
// Compares the executable's name alone, ignoring case, so a Tabulon.exe started from another
// folder counts as well.
bool ReportGeneratorRunning() {
    UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry))
        if (lstrcmpiA(entry.szExeFile, "Tabulon.exe") == 0) return true;
    return false;
}
}  // namespace

bool InstalledReportGenerator::WaitUntilIdle(DWORD timeoutMs) {
    return WaitUntil([] { return !ReportGeneratorRunning(); }, timeoutMs);
}

std::string ParametersOf(const std::string& commandLine) {
    // The program part is quoted when it holds a space, else it ends at the first space.
    size_t end = 0;
    if (!commandLine.empty() && commandLine[0] == '"')
        end = commandLine.find('"', 1) + 1;
    else
        end = commandLine.find(' ');
    // An unclosed quote makes find return npos, and npos + 1 wraps to 0, hence the test for 0
    // beside the one for npos. For "C:\a b\T.exe" "x" with its quotes, end lies just past the
    // second quote and the result is "x", still quoted.
    if (end == std::string::npos || end == 0) return {};
    const size_t start = commandLine.find_first_not_of(' ', end);
    return start == std::string::npos ? std::string() : commandLine.substr(start);
}

// Takes quotes in pairs and ignores the text between pairs. An empty pair yields an empty part, so
// positions are kept; a last quote without a partner ends the search and adds nothing.
std::vector<std::string> QuotedParts(const std::string& parameters) {
    std::vector<std::string> parts;
    size_t at = 0;
    while ((at = parameters.find('"', at)) != std::string::npos) {
        const size_t end = parameters.find('"', at + 1);
        if (end == std::string::npos) break;
        parts.push_back(parameters.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return parts;
}

std::string QuotedParameters(const std::string& input, const std::string& styleSheet, const std::string& report) {
    return "\"" + input + "\" \"" + styleSheet + "\" \"" + report + "\"";
}

void InstallFixtureConverters(const TempDir& libraries) {
    const struct {
        int family;
        const char* version;
    } families[] = {{cfValdric, "12.00"}, {cfMorvale, "5.00"}, {cfScribona, "3.00"}};
    for (const auto& f : families) {
        const std::string prefix = GetConverterPrefix(f.family);
        // The / binds tighter than the +, so the backslash is appended to the joined path. The
        // DLL's path below relies on that ending.
        const std::string folder = libraries / prefix + "\\";
        MakeDirectory(folder);
        InstallLibrary("fixture_" + prefix + ".dll", folder + prefix + ".dll");
        RegisterFamily(f.family, folder, "", {{f.version, prefix + ".dll"}});
    }
}

void StoreValdricFolderOfTheWrongType() {
    const std::string key = FamilyKey(cfValdric);
    DeleteRegValue(HKEY_LOCAL_MACHINE, key, "Directory");
    SetRegDword(HKEY_LOCAL_MACHINE, key, "Directory", 7);
}

// Stores only the path; Default.xsl itself is not written here.
void StyleSheetFolder::Register() const {
    SetRegString(HKEY_CURRENT_USER, "Software\\Orvane\\Tabulon", "StyleSheetFile", Path() + "Default.xsl");
}

void StyleSheetFolder::Add(const std::string& fileName, const std::string& reportExtension) const {
    WriteTextFile(Path() + fileName, "<?xml version=\"1.0\"?>\r\n<xsl:stylesheet version=\"1.0\">\r\n" +
                                         ExtensionDeclaration(reportExtension) + "\r\n</xsl:stylesheet>\r\n");
}

// The inner single quotes make the value an XPath string: for htm the attribute is select="'htm'".
// Without them XPath would look for an element named htm.
std::string ExtensionDeclaration(const std::string& extension) {
    return "<xsl:variable name=\"fileExt\" select=\"'" + extension + "'\"/>";
}

PostedActions::PostedActions() {
    // The static initializer registers the window class once per process, however many objects are
    // made.
    static const char* className = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WndProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "HalvornTestPostedActions";
        RegisterClassA(&windowClass);
        return "HalvornTestPostedActions";
    }();
    window_.reset(CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                  nullptr));
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void PostedActions::Post(std::function<void()> action) {
    actions_.push_back(std::move(action));
    // The message carries the action's index. Actions stay in the vector after running, so an
    // index still waiting in the queue keeps meaning the same action.
    PostMessageA(window_.get(), WM_APP, actions_.size() - 1, 0);
}

LRESULT CALLBACK PostedActions::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        auto* self = reinterpret_cast<PostedActions*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && wParam < self->actions_.size()) self->actions_[wParam]();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Sharing only reading means that, while the handle is open, another program's attempt to open the
// file for writing fails, and so does a reader that does not itself share writing. OPEN_EXISTING
// never creates the file, so it must exist beforehand.
OpenForWriting::OpenForWriting(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr)) {}

void StoreEntry(const std::string& name, const std::string& path, const std::string& styleSheet, bool kappel,
                bool velmark) {
    const std::string key = "Software\\Orvane\\Halvorn\\" + name;
    SetRegString(HKEY_CURRENT_USER, key, "Path", path);
    SetRegString(HKEY_CURRENT_USER, key, "StyleSheet", styleSheet);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToKappel", kappel ? 1 : 0);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToVelmark", velmark ? 1 : 0);
}

// Calls the timer's handler directly, so a test need not wait for the interval. "Pause" is
// unchecked only around this call; checking it again keeps real ticks from starting a check
// between passes.
void JobTest::Pass() {
    TrayForm->Pause1->SetChecked(false);
    Application().Guard([] { TrayForm->CheckTimerTimer(); });
    TrayForm->Pause1->SetChecked(true);
}

void JobTest::SetUp() {
    HalvornTest::SetUp();
    generator.Register();
    styleSheets.Register();
}

void JobTest::CreateForms() {
    Application().CreateForm(TrayForm);
    Application().CreateForm(DefineFoldersForm);
    TrayForm->Pause1->SetChecked(true);
}

// The order matters: a generator still held would not finish, and the wait would run to its
// 30-second limit. Waiting comes before the rest of the teardown because Windows does not delete
// the executable of a running process, and the generator's folder is temporary.
void JobTest::TearDown() {
    generator.Hold(false);
    InstalledReportGenerator::WaitUntilIdle();
    HalvornTest::TearDown();
}
