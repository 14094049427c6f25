#include "config/DefineFolders.h"
#include <cstdlib>
#include <vector>
#include "config/Settings.h"
#include "help/HelpForm.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Registry.h"

TDefineFoldersForm* DefineFoldersForm = nullptr;

TDefineFoldersForm::TDefineFoldersForm()
    : TForm(TFormParams{"Halvorn", 792, 380}),
      Label1(*this, "Time interval for file conversion (seconds):", {13, 227, 0, 0}),
      TimerInterval(*this, {225, 223, 71, 21}),
      chkProcessSubFolderFiles(*this, "Process job and Velmark files located in sub-folders", {385, 225, 276, 17}),
      CloseBtn(*this, "Close", {318, 347, 75, 25}),
      btnHelp(*this, "Help", {417, 347, 75, 25}) {
    DefaultButton = &CloseBtn;
    CancelButton = &CloseBtn;
    TimerInterval.OnExit = [this] { TimerIntervalExit(); };
    CloseBtn.OnClick = [this] { CloseBtnClick(); };
    btnHelp.OnClick = [this] { btnHelpClick(); };
}

void TDefineFoldersForm::FormCreate() {
    CheckReportGeneratorInstalled();
    const char* headings[] = {"Folder for files to convert", "Locate", "Kappel File", "Velmark File",
                              "Style sheet to apply"};
    for (int column = 1; column < kTableColumns; ++column) Cells[0][column] = headings[column - 1];
    for (int row = 1; row < kTableRows; ++row) Cells[row][colNumber] = std::to_string(row);
    SetCaption("Halvorn");
}

void TDefineFoldersForm::FormShow() {
    ConfigurationOpen = true;
    SetCaption("Halvorn");
    for (int row = 1; row < kTableRows; ++row)
        for (int column = 1; column < kTableColumns; ++column) Cells[row][column].clear();
    StyleSheetFolder = GetStyleSheetFolder();
    LoadSettings();
}

bool TDefineFoldersForm::IsKnownStyleSheet(const std::string& folder, const std::string& name) const {
    return FileExists(folder + name + ".xsl") || FileExists(folder + name + ".xslt") || name == settings::kNoStyleSheet;
}

void TDefineFoldersForm::LoadSettings() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(settings::kKey)) return;
    AcceptedInterval = registry.ReadInteger(settings::kInterval);
    TimerInterval.SetText(std::to_string(AcceptedInterval));
    chkProcessSubFolderFiles.SetChecked(registry.ReadBool(settings::kProcessSubFolders));
    std::vector<std::string> names;
    registry.GetKeyNames(names);
    for (size_t i = 0; i < names.size() && i < kTableRows - 1; ++i) {
        auto& row = Cells[i + 1];
        registry.OpenKeyReadOnly(names[i]);
        row[colKappel] = registry.ReadBool(settings::kConvertToKappel) ? "Yes" : "No";
        row[colVelmark] = registry.ReadBool(settings::kConvertToVelmark) ? "Yes" : "No";
        row[colFolder] = registry.ReadString(settings::kPath);
        if (!StyleSheetFolder.empty()) {
            const std::string name = registry.ReadString(settings::kStyleSheet);
            if (IsKnownStyleSheet(StyleSheetFolder, name)) row[colStyleSheet] = name;
        }
        registry.CloseKey();
        registry.OpenKeyReadOnly(settings::kKey);
    }
    registry.CloseKey();
}

namespace {
// Decimal digits with an optional sign, as an interval may be typed.
bool TryStrToInt(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits || i - digits > 10) return false;
    size_t end = i;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return false;
    long long parsed = std::strtoll(text.substr(start, end - start).c_str(), nullptr, 10);
    if (parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}
}  // namespace

bool TDefineFoldersForm::ValidateInterval() {
    int typed = 0;
    if (TryStrToInt(TimerInterval.Text(), typed))
        AcceptedInterval = typed;
    else
        MessageDlgOk("Invalid interval entry", TMsgDlgType::mtError);
    if (AcceptedInterval >= 10) return true;
    MessageDlgOk("Minimum time interval allowed is 10 seconds", TMsgDlgType::mtError);
    AcceptedInterval = 10;
    TimerInterval.SetText("10");
    TimerInterval.SetFocus();
    return false;
}

void TDefineFoldersForm::TimerIntervalExit() { ValidateInterval(); }

bool TDefineFoldersForm::SaveSettings() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(settings::kKey, true)) {
        ShowMessage("Cannot open Registry entry");
        return false;
    }
    std::vector<std::string> names;
    registry.GetKeyNames(names);
    for (const auto& name : names) registry.DeleteKey(name);
    for (int row = 1; row < kTableRows; ++row) {
        const auto& cells = Cells[row];
        if (cells[colFolder].empty()) continue;
        const std::string name = "Folder" + std::to_string(row);
        registry.CreateKey(name);
        if (registry.OpenKey(name, false)) {
            registry.WriteString(settings::kPath, cells[colFolder]);
            registry.WriteBool(settings::kConvertToKappel, cells[colKappel] == "Yes");
            registry.WriteBool(settings::kConvertToVelmark, cells[colVelmark] == "Yes");
            const std::string& styleSheet = cells[colStyleSheet];
            registry.WriteString(settings::kStyleSheet,
                                 IsKnownStyleSheet(StyleSheetFolder + "\\", styleSheet) ? styleSheet : std::string());
            registry.CloseKey();
        }
        registry.OpenKey(settings::kKey, false);
    }
    registry.WriteInteger(settings::kInterval, AcceptedInterval);
    registry.WriteBool(settings::kProcessSubFolders, chkProcessSubFolderFiles.Checked());
    registry.CloseKey();
    return true;
}

void TDefineFoldersForm::CloseBtnClick() {
    ValidateInterval();
    if (!SaveSettings()) return;
    ConfigurationOpen = false;
    Hide();
}

void TDefineFoldersForm::FormHide() {
    if (!ValidateInterval()) Show();
}

void TDefineFoldersForm::btnHelpClick() {
    if (HelpDisplayForm) HelpDisplayForm->Show();
}
