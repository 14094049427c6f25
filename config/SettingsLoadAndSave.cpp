// The settings store as the configuration window loads it at a showing and
// writes it back at Close.
#include "config/DefineFolders.h"
#include <vector>
#include "config/EntrySavePlan.h"
#include "config/Settings.h"
#include "config/StyleSheetList.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/Registry.h"

namespace {

// One value read, or its default when it cannot be read; what went wrong is
// noted under the name of the place it was read from.
template <typename Value, typename Read>
Value ReadOrDefault(Read read, Value fallback, const std::string& place, std::vector<std::string>& unreadable) {
    // Only registry errors turn into the default; other exceptions pass through to the caller. The
    // place brings its own separator, so settings that belong to no entry pass an empty one.
    try {
        return read();
    } catch (const ERegistryException& error) {
        unreadable.push_back(place + error.what());
        return fallback;
    }
}

std::string EntryPlace(const std::string& name) { return "Folder entry \"" + name + "\": "; }

}  // namespace

std::string UnreadableSettingsText(const std::vector<std::string>& unreadable) {
    std::string text = "These settings cannot be read and are shown as their defaults:";
    for (const auto& line : unreadable) text += "\n" + line;
    return text + "\nClose saves what the window shows";
}

void TDefineFoldersForm::LoadSettings(std::vector<std::string>& unreadable) {
    // A fresh record for each load: sub-keys owned from an earlier showing must not count as this
    // one's to overwrite or remove.
    storeRead_ = TStoreRead{};
    TRegistry registry(HKEY_CURRENT_USER);
    // A settings key that cannot be opened holds nothing to keep.
    if (!registry.OpenKeyReadOnly(settings::kKey)) {
        storeRead_.Loaded = true;
        return;
    }
    ReadStore(registry, unreadable);
    // Set only after ReadStore has returned. If an exception leaves it, Loaded stays false, and
    // SaveSettings then keeps its hands off the stored interval and sub-folder setting.
    storeRead_.Loaded = true;
    registry.CloseKey();
}

void TDefineFoldersForm::ReadStore(TRegistry& registry, std::vector<std::string>& unreadable) {
    AcceptedInterval = ReadOrDefault(
        [&] { return registry.ReadInteger(settings::kInterval); }, settings::kDefaultIntervalSeconds, "", unreadable);
    TimerInterval.SetText(std::to_string(AcceptedInterval));
    chkProcessSubFolderFiles.SetChecked(ReadOrDefault([&] { return registry.ReadBool(settings::kProcessSubFolders); },
                                                      settings::kDefaultProcessSubFolders, "", unreadable));
    std::vector<std::string> names;
    registry.GetKeyNames(names);
    int row = 1;
    // The row moves on only for an entry that opened, so the two counters can part: of the names
    // A, B and C with B not opening, A fills row 1 and C row 2. Names left over when the table is
    // full are not recorded as owned, so a save treats them as keys of someone else.
    for (size_t i = 0; i < names.size() && row < kTableRows; ++i) {
        // An entry that cannot even be opened is neither shown nor touched.
        if (!registry.OpenKeyReadOnly(names[i])) {
            unreadable.push_back(EntryPlace(names[i]) + "the registry key cannot be opened; Close leaves it as it is");
            continue;
        }
        const std::string place = EntryPlace(names[i]);
        const auto flag = [&](const char* value) {
            return ReadOrDefault([&] { return registry.ReadBool(value); }, false, place, unreadable) ? kYes : kNo;
        };
        StringGrid.SetCells(colKappel, row, flag(settings::kConvertToKappel));
        StringGrid.SetCells(colVelmark, row, flag(settings::kConvertToVelmark));
        StringGrid.SetCells(colFolder, row, ReadOrDefault([&] { return registry.ReadString(settings::kPath); },
                                                          std::string(), place, unreadable));
        if (!StyleSheetFolder.empty() || StyleSheetFolderUnread) {
            const std::string name = ReadOrDefault([&] { return registry.ReadString(settings::kStyleSheet); },
                                                   std::string(), place, unreadable);
            if (KeepsStyleSheet(name)) StringGrid.SetCells(colStyleSheet, row, name);
        }
        // Exactly one name is added for each filled row, in step with the row counter, because
        // PlanEntrySave reads index 0 as row 1.
        storeRead_.EntriesByRow.push_back(names[i]);
        storeRead_.Owned.push_back(names[i]);
        ++row;
        // The next name is relative to the settings key, so that key has to be open again before
        // the loop goes on.
        registry.CloseKey();
        registry.OpenKeyReadOnly(settings::kKey);
    }
}

// Works out the whole plan from the table and the store before the first write, then writes
// entries, then general settings, then removes leftovers. It returns false only when the settings
// key cannot be opened; a registry error later on leaves as an exception. For example, with
// Folder1 and Folder2 loaded into rows 1 and 2 and row 1 since emptied, rows holds just 2: by the
// plan's rules Folder2 is written again and Folder1 removed.
bool TDefineFoldersForm::SaveSettings() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(settings::kKey, true)) {
        ShowMessage("Cannot open Registry entry");
        return false;
    }
    std::vector<int> rows;
    for (int row = 1; row < kTableRows; ++row)
        if (RowHasFolder(row)) rows.push_back(row);
    std::vector<std::string> existing;
    registry.GetKeyNames(existing);
    const TEntrySavePlan plan = PlanEntrySave(rows, storeRead_.EntriesByRow, storeRead_.Owned, existing);
    for (const auto& write : plan.Writes) {
        // Should a later step fail, a save again may reuse or remove it.
        storeRead_.Owned.push_back(write.Key);
        // Owned lists the key before this call, so a key created here and left half written by an
        // exception still counts as the window's own at the next save.
        WriteEntry(registry, write.Key, write.Row);
    }
    // After a load that broke off, the window may show values that were not read from the store,
    // and they must not replace the stored ones.
    if (storeRead_.Loaded) {
        registry.WriteInteger(settings::kInterval, AcceptedInterval);
        registry.WriteBool(settings::kProcessSubFolders, chkProcessSubFolderFiles.Checked());
    }
    // An exception from a write skips this loop, which is what keeps the old entries in the store
    // until their new copies are complete.
    for (const auto& name : plan.Removals) registry.DeleteKey(name);
    registry.CloseKey();
    return true;
}

// With StyleSheetFolderUnread set there is no folder to check against, so each name passes and a
// load followed by a save writes it back. Otherwise a name that fails the check is neither shown
// nor saved.
bool TDefineFoldersForm::KeepsStyleSheet(const std::string& name) const {
    return StyleSheetFolderUnread || IsKnownStyleSheet(StyleSheetFolder, name);
}

// Expects the settings key to be open, as the name is relative to it, and opens it again at the
// end for the next write or removal.
void TDefineFoldersForm::WriteEntry(TRegistry& registry, const std::string& name, int row) {
    registry.CreateKey(name);
    if (!registry.OpenKey(name, false))
        throw ERegistryException("The registry key \"" + name + "\" cannot be opened");
    registry.WriteString(settings::kPath, StringGrid.Cells(colFolder, row));
    // Only a cell that equals kYes stores true; an empty cell is stored as false.
    registry.WriteBool(settings::kConvertToKappel, StringGrid.Cells(colKappel, row) == kYes);
    registry.WriteBool(settings::kConvertToVelmark, StringGrid.Cells(colVelmark, row) == kYes);
    const std::string& styleSheet = StringGrid.Cells(colStyleSheet, row);
    // Written even when empty, since a reused sub-key may still hold the style sheet of the row it
    // had before.
    registry.WriteString(settings::kStyleSheet, KeepsStyleSheet(styleSheet) ? styleSheet : std::string());
    if (!registry.OpenKey(settings::kKey, false)) throw ERegistryException("The settings key cannot be opened again");
}
