#include "ConfigTestSupport.h"
#include <algorithm>
#include "platform/Application.h"
#include "platform/Registry.h"

std::string EntryKey(const std::string& name) { return std::string(kSettingsKey) + "\\" + name; }

void StoreEntry(const std::string& name, const std::string& path, DWORD kappel, DWORD velmark,
                const std::string& styleSheet) {
    const std::string key = EntryKey(name);
    SetRegString(HKEY_CURRENT_USER, key, "Path", path);
    SetRegString(HKEY_CURRENT_USER, key, "StyleSheet", styleSheet);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToKappel", kappel);
    SetRegDword(HKEY_CURRENT_USER, key, "ConvertToVelmark", velmark);
}

std::string StoredString(const std::string& key, const std::string& name) {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly("\\" + key)) return "<no key>";
    if (!registry.ValueExists(name)) return "<no value>";
    return registry.ReadString(name);
}

DWORD StoredDword(const std::string& key, const std::string& name) {
    DWORD value = 0xDEADBEEF;
    RegDwordValue(HKEY_CURRENT_USER, key, name, value);
    return value;
}

std::vector<std::string> StoredEntryNames() {
    TRegistry registry(HKEY_CURRENT_USER);
    std::vector<std::string> names;
    if (registry.OpenKeyReadOnly(std::string("\\") + kSettingsKey)) registry.GetKeyNames(names);
    return names;
}

// A value as stored: its type and bytes, whatever they are.
std::string RawValue(const std::string& key, const char* name) {
    DWORD type = 0, size = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return "absent";
    std::string data(size, '\0');
    RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
    data.resize(size);
    return std::to_string(type) + ":" + data;
}

// Every entry as the store holds it: name, path, flags and style sheet.
std::vector<std::string> StoredEntries() {
    std::vector<std::string> entries;
    for (const auto& name : StoredEntryNames()) {
        std::string entry = name;
        for (const char* value : {"Path", "ConvertToKappel", "ConvertToVelmark", "StyleSheet"}) {
            entry += '|';
            entry += RawValue(EntryKey(name), value);
        }
        entries.push_back(entry);
    }
    return entries;
}

// The same entries without their names, which a save may change.
std::vector<std::string> StoredFolders() {
    std::vector<std::string> folders;
    for (const auto& entry : StoredEntries()) folders.push_back(entry.substr(entry.find('|')));
    std::sort(folders.begin(), folders.end());
    return folders;
}

void ClickCell(int col, int row) {
    const RECT cell = DefineFoldersForm->StringGrid.CellRect(col, row);
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    HWND grid = DefineFoldersForm->StringGrid.Handle();
    SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(grid, WM_LBUTTONUP, 0, at);
}

void ClickButton(TControl& button) { SendMessageA(button.Handle(), BM_CLICK, 0, 0); }

TBounds EditorBounds(int col, int row) {
    const RECT cell = DefineFoldersForm->StringGrid.CellRect(col, row);
    return {cell.left + 13 + 2, cell.top + 7 + 3, cell.right - cell.left, cell.bottom - cell.top};
}

int ClientHeight() {
    RECT client;
    GetClientRect(DefineFoldersForm->Handle(), &client);
    return client.bottom;
}

void ConfigWindowTest::SetUp() {
    HalvornTest::SetUp();
    WriteStartDefaults();
}

void ConfigWindowTest::WriteStartDefaults() {
    SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "FolderCheckIntervalInSeconds", 30);
    SetRegDword(HKEY_CURRENT_USER, kSettingsKey, "ProcessSubFolderFiles", 0);
}

void ConfigWindowTest::CreateConfigWindow() { Application().CreateForm(DefineFoldersForm); }

void ConfigWindowTest::InstallReportGenerator(const std::string& styleSheetFolder) {
    if (styleSheetFolder.empty())
        SetRegString(HKEY_CURRENT_USER, kTabulonKey, "Version", "1.0");
    else
        SetRegString(HKEY_CURRENT_USER, kTabulonKey, "StyleSheetFile", styleSheetFolder + "Default.xsl");
}

void ConfigWindowTest::ShowAndLeaveTheEditor() {
    DefineFoldersForm->Show();
    DefineFoldersForm->StringGrid.SetFocus();
}
