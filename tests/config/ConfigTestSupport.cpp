#include "ConfigTestSupport.h"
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
