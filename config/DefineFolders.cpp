#include "config/DefineFolders.h"
#include <shellapi.h>
#include <climits>
#include <vector>
#include "config/EntrySavePlan.h"
#include "config/Settings.h"
#include "config/StyleSheetList.h"
#include "config/SupportPages.h"
#include "help/HelpForm.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/Registry.h"

TDefineFoldersForm* DefineFoldersForm = nullptr;

namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 380;
// The window's outer height with and without the report generator warning.
constexpr int kHeightWithReportGenerator = 390;
constexpr int kHeightWithWarning = 408;
constexpr int kMinimumInterval = 10;

// Controls kept at the bottom edge: their places at the design height.
constexpr TBounds kWarningBounds{12, 326, 0, 0};
constexpr TBounds kInstallLinkBounds{602, 325, 0, 0};
constexpr TBounds kCloseBounds{318, 347, 75, 25};
constexpr TBounds kHelpBounds{417, 347, 75, 25};

constexpr int kGroupLeft = 384;
constexpr int kGroupTop = 250;

TGridLayout FolderTableLayout() {
    TGridLayout layout;
    layout.RowCount = kTableRows;
    layout.FixedCols = 1;
    layout.FixedRows = 1;
    layout.DefaultRowHeight = 18;
    layout.ColWidths = {43, 269, 57, 53, 66, 269};
    return layout;
}

HICON ProgramIcon() { return LoadIconA(GetModuleHandleA(nullptr), "MAINICON"); }

void OpenWebPage(const char* address) {
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

// Decimal digits with an optional sign and blanks around them, as an
// interval may be typed.
bool TryTypedInteger(const std::string& text, int& value) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const size_t end = text.find_last_not_of(' ');
    long long parsed = 0;
    if (!TryStrToInt(text.substr(start, end - start + 1), parsed) || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

TDefineFoldersForm::TDefineFoldersForm()
    : TForm(TFormParams{"Halvorn", kClientWidth, kClientHeight}),
      StringGrid(*this, {13, 7, 767, 213}, FolderTableLayout()),
      Label1(*this, "Time interval for file conversion (seconds):", {13, 227, 0, 0}),
      TimerInterval(*this, {225, 223, 71, 21}),
      chkProcessSubFolderFiles(*this, "Process job and Velmark files located in sub-folders", {385, 225, 276, 17}),
      lblConvertersPrompt(*this, "Install the latest file converters from:", {13, 252, 0, 0}),
      lblConvertersLink(*this, "Update Office Software", {202, 252, 0, 0}, TLabel::Style::Link),
      lblAdditionalStyleSheets(*this, "Download additional style sheets from:", {13, 277, 0, 0}),
      lblStyleSheetsLink(*this, "Fieldora Style Sheets", {202, 277, 0, 0}, TLabel::Style::Link),
      lblDevelopmentRequest(*this, "To make a Custom Style sheet Development request read this", {13, 302, 0, 0}),
      lblStyleSheetDevelopmentLink(*this, "bulletin", {314, 302, 0, 0}, TLabel::Style::Link),
      grpBoxTip(*this, "Tip", {kGroupLeft, kGroupTop, 393, 65}),
      imgProgramIcon(*this, ProgramIcon(), {kGroupLeft + 9, kGroupTop + 20, 32, 32}),
      lblTip(grpBoxTip,
             "Click this icon in the notifications area on the taskbar to reopen this configuration screen.",
             {48, 18, 329, 33}, TLabel::Style::WordWrap),
      lblTabulonWarning(*this,
                        "The Tabulon program is not installed - style sheets cannot be applied. Install from:",
                        kWarningBounds, TLabel::Style::Bold),
      lblTabulonInstall(*this, "Tabulon Installation", kInstallLinkBounds, TLabel::Style::Link),
      CloseBtn(*this, "Close", kCloseBounds),
      btnHelp(*this, "Help", kHelpBounds),
      CellEditBox(*this, {0, 0, 0, 0}, false),
      BrowseBtn(*this, "Browse...", {545, 346, 75, 25}),
      BoolComboBox(*this, {0, 0, 0, 0}, false),
      StyleSheetComboBox(*this, {0, 0, 0, 0}, false),
      BrowseFolder1(this) {
    DefaultButton = &CloseBtn;
    CancelButton = &CloseBtn;
    BoolComboBox.SetItems({kYes, kNo});
    ArrangeTabOrder();

    StringGrid.OnClick = [this] { StringGridClick(); };
    TimerInterval.OnExit = [this] { TimerIntervalExit(); };
    CloseBtn.OnClick = [this] { CloseBtnClick(); };
    btnHelp.OnClick = [this] { btnHelpClick(); };
    lblConvertersLink.OnClick = [this] { lblConvertersLinkClick(); };
    lblStyleSheetsLink.OnClick = [this] { lblStyleSheetsLinkClick(); };
    lblStyleSheetDevelopmentLink.OnClick = [this] { lblStyleSheetDevelopmentLinkClick(); };
    lblTabulonInstall.OnClick = [this] { lblTabulonInstallClick(); };
    CellEditBox.OnClick = [this] { CellEditBoxClick(); };
    CellEditBox.OnExit = [this] { CellEditBoxExit(); };
    BoolComboBox.OnExit = [this] { BoolComboBoxExit(); };
    StyleSheetComboBox.OnExit = [this] { StyleSheetComboBoxExit(); };
    BrowseBtn.OnClick = [this] { BrowseBtnClick(); };
}

void TDefineFoldersForm::ArrangeTabOrder() {
    // The dialog manager tabs through the windows in their stacking order,
    // and the editors must lie above the grid to be seen and clicked. With
    // the grid last (only the labels, which the form keeps beneath every
    // control, lie under it), the cycle still runs grid, editors, interval,
    // check box, Close, Help and back to the grid.
    TControl* const stack[] = {&CellEditBox,   &BrowseBtn,      &BoolComboBox, &StyleSheetComboBox,
                               &TimerInterval, &chkProcessSubFolderFiles,      &CloseBtn,
                               &btnHelp,       &imgProgramIcon, &grpBoxTip,    &StringGrid};
    HWND above = HWND_TOP;
    for (TControl* control : stack) {
        SetWindowPos(control->Handle(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = control->Handle();
    }
}

void TDefineFoldersForm::FitListToRow(TComboBox& list) {
    // A closed list laid over a cell is as high as the cell. Only its
    // selection field's height can be set, and the system may add to it, so
    // the field is corrected until the closed height matches.
    const RECT cell = StringGrid.CellRect(colFolder, 1);
    const int rowHeight = cell.bottom - cell.top;
    HWND window = list.Handle();
    auto field = static_cast<int>(SendMessageA(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3 && list.Bounds().Height != rowHeight; ++attempt) {
        field -= list.Bounds().Height - rowHeight;
        if (field < 1) break;
        SendMessageA(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void TDefineFoldersForm::FormCreate() {
    CheckReportGeneratorInstalled();
    const char* headings[] = {"Folder for files to convert", "Locate", "Kappel File", "Velmark File",
                              "Style sheet to apply"};
    for (int column = colFolder; column < kTableColumns; ++column)
        StringGrid.SetCells(column, 0, headings[column - colFolder]);
    for (int row = 1; row < kTableRows; ++row) StringGrid.SetCells(colNumber, row, std::to_string(row));
    SetCaption("Halvorn");
    IgnoreGridClick = false;
    TBounds link = lblStyleSheetDevelopmentLink.Bounds();
    link.Left = lblDevelopmentRequest.Bounds().Left + lblDevelopmentRequest.TextWidth() + 3;
    lblStyleSheetDevelopmentLink.SetBounds(link);
}

bool TDefineFoldersForm::FormMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED) {
        RECT client;
        GetClientRect(Handle(), &client);
        KeepAtBottomEdge(client.bottom);
    }
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        // The focus stays with the control that has it (the editor the
        // showing placed); otherwise the table takes it, so the keyboard
        // works at once. The window itself never holds it.
        if (!IsChild(Handle(), GetFocus())) StringGrid.SetFocus();
        result = 0;
        return true;
    }
    return false;
}

void TDefineFoldersForm::KeepAtBottomEdge(int clientHeight) {
    const int shift = clientHeight - Scaled(kClientHeight);
    const std::pair<TControl*, TBounds> anchored[] = {{&lblTabulonWarning, kWarningBounds},
                                                      {&lblTabulonInstall, kInstallLinkBounds},
                                                      {&CloseBtn, kCloseBounds},
                                                      {&btnHelp, kHelpBounds}};
    for (const auto& [control, design] : anchored) {
        TBounds bounds = control->Bounds();
        bounds.Top = Scaled(design.Top) + shift;
        control->SetBounds(bounds);
    }
}

void TDefineFoldersForm::FormShow() {
    ConfigurationOpen = true;
    // A store that cannot be read is reported, and the window still opens
    // with the rows read before the failing entry.
    Application().Guard([this] { ShowingSteps(); });
}

void TDefineFoldersForm::ShowingSteps() {
    SetCaption("Halvorn");
    ClearTable();
    StyleSheetFolder = GetStyleSheetFolder();
    if (ReportGeneratorInstalled) {
        lblTabulonWarning.SetVisible(false);
        lblTabulonInstall.SetVisible(false);
        SetHeight(kHeightWithReportGenerator);
        StyleSheetComboBox.SetItems(StyleSheetChoices(StyleSheetFolder));
    } else {
        lblTabulonWarning.SetVisible(true);
        lblTabulonInstall.SetVisible(true);
        SetHeight(kHeightWithWarning);
    }
    LoadSettings();
    CellEditBox.SetText(StringGrid.Cells(colFolder, 1));
    // The editor goes to the first folder cell, not to a cell of the row
    // that was current before.
    IgnoreGridClick = true;
    StringGrid.SetCol(colFolder);
    IgnoreGridClick = false;
    StringGrid.SetRow(1);
    StringGridClick();
}

void TDefineFoldersForm::ClearTable() {
    for (int row = 1; row < kTableRows; ++row)
        for (int column = colFolder; column < kTableColumns; ++column) StringGrid.SetCells(column, row, "");
}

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

bool TDefineFoldersForm::ValidateInterval() {
    int typed = 0;
    if (TryTypedInteger(TimerInterval.Text(), typed))
        AcceptedInterval = typed;
    else
        MessageDlgOk("Invalid interval entry", TMsgDlgType::mtError);
    if (AcceptedInterval >= kMinimumInterval) return true;
    MessageDlgOk("Minimum time interval allowed is 10 seconds", TMsgDlgType::mtError);
    AcceptedInterval = kMinimumInterval;
    TimerInterval.SetText(std::to_string(kMinimumInterval));
    TimerInterval.SetFocus();
    return false;
}

void TDefineFoldersForm::TimerIntervalExit() {
    // Only a move to another control of this window leaves the box: hiding
    // the window has its own check, and a box over another program that the
    // user switched to would only be in the way.
    const HWND next = GetFocus();
    if (next && IsChild(Handle(), next)) ValidateInterval();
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

void TDefineFoldersForm::CloseBtnClick() {
    // Enter and Esc press Close without moving the focus: the editor that
    // has it hands its value to the table first, as it does on a click.
    if (TableEditorFocused()) CloseBtn.SetFocus();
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

void TDefineFoldersForm::lblConvertersLinkClick() { OpenWebPage(support_pages::kConverterUpdates); }

void TDefineFoldersForm::lblTabulonInstallClick() { OpenWebPage(support_pages::kTabulonInstaller); }

void TDefineFoldersForm::lblStyleSheetsLinkClick() { OpenWebPage(support_pages::kFieldoraStyleSheets); }

void TDefineFoldersForm::lblStyleSheetDevelopmentLinkClick() {
    OpenWebPage(support_pages::kStyleSheetDevelopmentBulletin);
}
