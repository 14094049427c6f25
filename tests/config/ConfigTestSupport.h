// The configuration window under test: a clean store, the window created as
// the program creates it, and real mouse clicks on the folder table.
#pragma once
#include <string>
#include "config/DefineFolders.h"
#include "support/TestSupport.h"

inline constexpr char kSettingsKey[] = "Software\\Orvane\\Halvorn";
inline constexpr char kTabulonKey[] = "Software\\Orvane\\Tabulon";

std::string EntryKey(const std::string& name);
void StoreEntry(const std::string& name, const std::string& path, DWORD kappel, DWORD velmark,
                const std::string& styleSheet = "");
std::string StoredString(const std::string& key, const std::string& name);
DWORD StoredDword(const std::string& key, const std::string& name);
// The names of the settings key's sub-keys, in the registry's order.
std::vector<std::string> StoredEntryNames();
// A value as stored: its type and bytes, whatever they are; "absent" when missing.
std::string RawValue(const std::string& key, const char* name);
// Every entry as the store holds it: name, path, flags and style sheet.
std::vector<std::string> StoredEntries();
// The same entries without their names, which a save may change, sorted.
std::vector<std::string> StoredFolders();

// A mouse click on the centre of a cell of the folder table.
void ClickCell(int col, int row);
// A mouse click on a button, which takes the focus first as a real one does.
void ClickButton(TControl& button);
// Where an editor laid over the cell stands in the window.
TBounds EditorBounds(int col, int row);
// The window's client height.
int ClientHeight();

class ConfigWindowTest : public HalvornTest {
protected:
    void SetUp() override;
    // What the program's first start leaves in the store.
    static void WriteStartDefaults();
    // Creates the window; the report generator counts as installed when its
    // key exists by then.
    void CreateConfigWindow();
    // Registers the report generator for the user with a style sheet in the
    // given folder (which ends with a separator), or without the value.
    static void InstallReportGenerator(const std::string& styleSheetFolder);
    // Shows the window and moves the focus from the editor the showing placed
    // to the table, so that cells can be set as if edited.
    void ShowAndLeaveTheEditor();
    TDefineFoldersForm& Form() { return *DefineFoldersForm; }
};
