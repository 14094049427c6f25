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

void TDefineFoldersForm::LoadSettings() {
    storeRead_ = TStoreRead{};
    TRegistry registry(HKEY_CURRENT_USER);
    // A settings key that cannot be opened holds nothing to keep.
    if (!registry.OpenKeyReadOnly(settings::kKey)) return;
    storeRead_.Interval = storeRead_.SubFolderFlag = false;
    try {
        ReadStore(registry);
    } catch (const ERegistryException& error) {
        throw ERegistryException(std::string(error.what()) +
                                 ".\nClose keeps the settings that could not be read as they are");
    }
    registry.CloseKey();
}

void TDefineFoldersForm::ReadStore(TRegistry& registry) {
    AcceptedInterval = registry.ReadInteger(settings::kInterval);
    TimerInterval.SetText(std::to_string(AcceptedInterval));
    storeRead_.Interval = true;
    chkProcessSubFolderFiles.SetChecked(registry.ReadBool(settings::kProcessSubFolders));
    storeRead_.SubFolderFlag = true;
    std::vector<std::string> names;
    registry.GetKeyNames(names);
    for (size_t i = 0; i < names.size() && i < kTableRows - 1; ++i) {
        const int row = static_cast<int>(i) + 1;
        registry.OpenKeyReadOnly(names[i]);
        try {
            StringGrid.SetCells(colKappel, row, registry.ReadBool(settings::kConvertToKappel) ? kYes : kNo);
            StringGrid.SetCells(colVelmark, row, registry.ReadBool(settings::kConvertToVelmark) ? kYes : kNo);
            StringGrid.SetCells(colFolder, row, registry.ReadString(settings::kPath));
            if (!StyleSheetFolder.empty()) {
                const std::string name = registry.ReadString(settings::kStyleSheet);
                if (IsKnownStyleSheet(StyleSheetFolder, name)) StringGrid.SetCells(colStyleSheet, row, name);
            }
        } catch (const ERegistryException& error) {
            // Half an entry is no entry: Close must not save it as one.
            for (int column = colFolder; column < kTableColumns; ++column) StringGrid.SetCells(column, row, "");
            throw ERegistryException("Folder entry \"" + names[i] + "\": " + error.what());
        }
        storeRead_.EntriesByRow.push_back(names[i]);
        storeRead_.Owned.push_back(names[i]);
        registry.CloseKey();
        registry.OpenKeyReadOnly(settings::kKey);
    }
}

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
        WriteEntry(registry, write.Key, write.Row);
    }
    if (storeRead_.Interval) registry.WriteInteger(settings::kInterval, AcceptedInterval);
    if (storeRead_.SubFolderFlag)
        registry.WriteBool(settings::kProcessSubFolders, chkProcessSubFolderFiles.Checked());
    for (const auto& name : plan.Removals) registry.DeleteKey(name);
    registry.CloseKey();
    return true;
}

void TDefineFoldersForm::WriteEntry(TRegistry& registry, const std::string& name, int row) {
    registry.CreateKey(name);
    if (!registry.OpenKey(name, false))
        throw ERegistryException("The registry key \"" + name + "\" cannot be opened");
    registry.WriteString(settings::kPath, StringGrid.Cells(colFolder, row));
    registry.WriteBool(settings::kConvertToKappel, StringGrid.Cells(colKappel, row) == kYes);
    registry.WriteBool(settings::kConvertToVelmark, StringGrid.Cells(colVelmark, row) == kYes);
    const std::string& styleSheet = StringGrid.Cells(colStyleSheet, row);
    registry.WriteString(settings::kStyleSheet,
                         IsKnownStyleSheet(StyleSheetFolder, styleSheet) ? styleSheet : std::string());
    if (!registry.OpenKey(settings::kKey, false)) throw ERegistryException("The settings key cannot be opened again");
}
