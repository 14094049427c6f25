// Every kind of value the registry can hold, stored where each setting is
// read: the program starts with its icon whatever it finds, reads what has
// the type it expects and reports the rest, once.
#include <string>
#include <vector>
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "../RunningProgram.h"
#include "support/TestSupport.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";
const std::string kEntry = std::string(kSettings) + "\\Folder1";

// Data holds the exact bytes to store, terminators included. Its length becomes the stored size,
// so zero bytes inside it count.
struct StoredKind {
    const char* Name;
    DWORD Type;
    std::string Data;
};

// Built from the iterator range, so zero bytes are kept: {0, 0, 0, 12} gives a string of four
// characters, not an empty one.
std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The lengths are given explicitly so that the terminating zero is stored too: "%SystemRoot%" has
// 12 characters and is stored as 13 bytes. The numeric kinds all carry 12, and the binary of 4
// bytes has the same bytes as the number, so only the type tells those two apart.
const StoredKind kKinds[] = {
    {"string", REG_SZ, std::string("12\0", 3)},
    {"empty string", REG_SZ, std::string("\0", 1)},
    {"expandable string", REG_EXPAND_SZ, std::string("%SystemRoot%\0", 13)},
    {"number", REG_DWORD, Bytes({12, 0, 0, 0})},
    {"big-endian number", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 12})},
    {"64-bit number", REG_QWORD, Bytes({12, 0, 0, 0, 0, 0, 0, 0})},
    {"binary of 0 bytes", REG_BINARY, ""},
    {"binary of 4 bytes", REG_BINARY, Bytes({12, 0, 0, 0})},
    {"binary of 8 bytes", REG_BINARY, Bytes({12, 0, 0, 0, 0, 0, 0, 0})},
    {"multi-string", REG_MULTI_SZ, std::string("12\0\0", 4)},
    {"empty", REG_NONE, ""},
};

enum class Setting { Interval, SubFolders, Path, StyleSheet, Kappel, Velmark };

// InEntry chooses the key the value is written to, the folder entry or the program key. IsString
// chooses which registry types count as readable.
struct SettingValue {
    Setting Which;
    const char* Name;
    bool InEntry;
    bool IsString;
};

const SettingValue kSettingValues[] = {
    {Setting::Interval, "FolderCheckIntervalInSeconds", false, false},
    {Setting::SubFolders, "ProcessSubFolderFiles", false, false},
    {Setting::Path, "Path", true, true},
    {Setting::StyleSheet, "StyleSheet", true, true},
    {Setting::Kappel, "ConvertToKappel", true, false},
    {Setting::Velmark, "ConvertToVelmark", true, false},
};

// Creating the key opens it when it exists, so the other values in it stay. A failed ASSERT leaves
// only this helper, and the calling test runs on.
void SetRaw(const std::string& key, const char* name, const StoredKind& kind) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    // An EXPECT, not an ASSERT: a failed write must still reach the call that closes the key.
    EXPECT_EQ(RegSetValueExA(opened, name, 0, kind.Type, reinterpret_cast<const BYTE*>(kind.Data.data()),
                             static_cast<DWORD>(kind.Data.size())),
              ERROR_SUCCESS);
    RegCloseKey(opened);
}

// The rule the whole test is measured against. An empty string counts as readable, while the right
// bytes under another type, such as 12 stored as binary, do not.
bool Readable(const SettingValue& value, const StoredKind& kind) {
    if (value.IsString) return kind.Type == REG_SZ || kind.Type == REG_EXPAND_SZ;
    return kind.Type == REG_DWORD && kind.Data.size() == sizeof(DWORD);
}

// What a readable string reads as: its text, unexpanded.
std::string TextOf(const StoredKind& kind) { return std::string(kind.Data.c_str()); }

// Counts messages, not occurrences: a message that names the text twice adds 1.
size_t Mentions(const std::vector<ShownMessage>& shown, const std::string& text) {
    size_t count = 0;
    for (const auto& message : shown) count += message.Text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class SettingsValueTypesTest : public HalvornTest {};

// Runs 6 settings against 11 kinds, 66 combinations, each with its own registry contents, forms
// and message list.
TEST_F(SettingsValueTypesTest, EveryKindOfValueForEverySettingIsReadOrReportedOnceAndTheIconIsThere) {
    for (const SettingValue& value : kSettingValues) {
        for (const StoredKind& kind : kKinds) {
            SCOPED_TRACE(std::string(value.Name) + " stored as " + kind.Name);
            // Every setting gets a valid value first, so that the one replaced below is the only
            // possible cause of a report.
            ClearOrvaneRegistry();
            SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 20);
            SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
            SetRegString(HKEY_CURRENT_USER, kEntry, "Path", "C:\\Jobs");
            SetRegString(HKEY_CURRENT_USER, kEntry, "StyleSheet", "Report");
            SetRegDword(HKEY_CURRENT_USER, kEntry, "ConvertToKappel", 0);
            SetRegDword(HKEY_CURRENT_USER, kEntry, "ConvertToVelmark", 0);
            // Must come after the valid values, because it overwrites one of them, type and data
            // together.
            SetRaw(value.InEntry ? kEntry : std::string(kSettings), value.Name, kind);
            const bool readable = Readable(value, kind);
            // The quotes belong to the search text, so a longer name that merely contains this one
            // does not match.
            const std::string named = std::string("\"") + value.Name + "\"";
            messages->Shown.clear();

            // Start-up: the icon, the menu and the timer, whatever is stored.
            Application().CreateForm(TrayForm);
            Application().CreateForm(DefineFoldersForm);
            Application().ProcessMessages();
            EXPECT_TRUE(OwnsTrayIcon(TrayForm->Handle()));
            EXPECT_EQ(TrayForm->TrayMenu.Items().size(), 5u);
            EXPECT_TRUE(TrayForm->CheckTimer.Running());
            // The two program settings are read at start-up. Values inside an entry are first read
            // by the watch cycle, so a bad one is not yet reported here.
            const bool readAtStart = !value.InEntry;
            EXPECT_EQ(Mentions(messages->Shown, named), readAtStart && !readable ? 1u : 0u);
            // 20 is the valid value stored above, 12 is what the readable kind holds, and 30 is
            // what the form keeps when the read fails.
            const int interval = value.Which == Setting::Interval ? (readable ? 12 : 30) : 20;
            EXPECT_EQ(TrayForm->IntervalSeconds, interval);
            EXPECT_EQ(TrayForm->CheckTimer.Interval(), static_cast<UINT>(interval) * 1000);
            // The stored 0 gives false and a readable 12 gives true. An unreadable value leaves it
            // false.
            EXPECT_EQ(TrayForm->ProcessSubFolders, value.Which == Setting::SubFolders && readable);

            // The watch cycle, twice: a value it cannot read is reported once.
            std::string path = "C:\\Jobs", styleSheet = "Report", kappel = "0", velmark = "0";
            // An unreadable folder counts as none, and so does a readable empty string. Either way
            // the entry drops out of the expected list.
            if (value.Which == Setting::Path) path = readable ? TextOf(kind) : "";
            // An unreadable style sheet does not drop the entry: it is listed as "C:\Jobs**0*0".
            if (value.Which == Setting::StyleSheet) styleSheet = readable ? TextOf(kind) : "";
            // Any number but 0 is written as -1, so 12 gives "C:\Jobs*Report*-1*0".
            if (value.Which == Setting::Kappel && readable) kappel = "-1";
            if (value.Which == Setting::Velmark && readable) velmark = "-1";
            std::vector<std::string> expected;
            if (!path.empty()) expected.push_back(path + "*" + styleSheet + "*" + kappel + "*" + velmark);
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<std::string> list;
                TrayForm->GetFoldersList(list);
                EXPECT_EQ(list, expected) << "pass " << pass;
            }
            // The count runs from before start-up. A bad program setting was reported there and
            // both passes stay silent; a bad entry value is reported by the first pass and not by
            // the second.
            EXPECT_EQ(Mentions(messages->Shown, named), readable ? 0u : 1u);
            if (value.InEntry && !readable) {
                EXPECT_EQ(Mentions(messages->Shown, "\"Folder1\""), 1u);
            }
            EXPECT_EQ(TrayForm->IntervalSeconds, interval);

            // The configuration window: its load reads or reports the value.
            // Without the report generator it does not read style sheets.
            messages->Shown.clear();
            // The window reports for itself: a value the watch cycle has already reported is
            // expected once more here.
            DefineFoldersForm->Show();
            EXPECT_TRUE(DefineFoldersForm->Visible());
            const bool readByWindow = value.Which != Setting::StyleSheet;
            EXPECT_EQ(Mentions(messages->Shown, named), readByWindow && !readable ? 1u : 0u);
            const auto& grid = DefineFoldersForm->StringGrid;
            if (readable && value.Which == Setting::Interval) {
                EXPECT_EQ(DefineFoldersForm->TimerInterval.Text(), "12");
            }
            if (readable && value.Which == Setting::SubFolders) {
                EXPECT_TRUE(DefineFoldersForm->chkProcessSubFolderFiles.Checked());
            }
            if (readable && value.Which == Setting::Path) {
                // The only entry stands in row 1.
                EXPECT_EQ(grid.Cells(colFolder, 1), TextOf(kind));
            }
            if (readable && value.Which == Setting::Kappel) {
                EXPECT_EQ(grid.Cells(colKappel, 1), "Yes");
            }
            if (readable && value.Which == Setting::Velmark) {
                EXPECT_EQ(grid.Cells(colVelmark, 1), "Yes");
            }
            // The next combination creates both forms again, so these have to go first.
            Application().DestroyForms();
        }
    }
}

}  // namespace
