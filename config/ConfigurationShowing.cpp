// A showing of the configuration window, and its end by Close or by the
// title bar.
#include "config/DefineFolders.h"
#include "config/StyleSheetList.h"
#include "platform/Application.h"
#include "platform/Exception.h"

namespace {
// The window's outer height with and without the report generator warning.
constexpr int kHeightWithReportGenerator = 390;
constexpr int kHeightWithWarning = 408;
}  // namespace

void TDefineFoldersForm::FormShow() {
    ConfigurationOpen = true;
    // What cannot be read is reported once, and the window still opens.
    Application().Guard([this] { ShowingSteps(); });
}

void TDefineFoldersForm::ShowingSteps() {
    SetCaption("Halvorn");
    // Whatever stops this showing early, Close keeps what it did not load.
    storeRead_ = TStoreRead{};
    ClearTable();
    std::vector<std::string> unreadable;
    // A style sheet folder that cannot be read leaves the stored style sheets
    // unchecked: shown and saved as they are, never emptied for want of it.
    StyleSheetFolderUnread = false;
    try {
        StyleSheetFolder = GetStyleSheetFolder();
    } catch (const ERegistryException& error) {
        StyleSheetFolder.clear();
        StyleSheetFolderUnread = true;
        unreadable.push_back(std::string(error.what()) + "; the style sheets are shown as stored and Close keeps them");
    }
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
    LoadSettings(unreadable);
    ShowFoldersReachability();
    CellEditBox.SetText(StringGrid.Cells(colFolder, 1));
    // The editor goes to the first folder cell, not to a cell of the row
    // that was current before.
    IgnoreGridClick = true;
    StringGrid.SetCol(colFolder);
    IgnoreGridClick = false;
    StringGrid.SetRow(1);
    StringGridClick();
    if (!unreadable.empty()) throw ERegistryException(UnreadableSettingsText(unreadable));
}

void TDefineFoldersForm::ClearTable() {
    for (int row = 1; row < kTableRows; ++row)
        for (int column = colFolder; column < kTableColumns; ++column) StringGrid.SetCells(column, row, "");
    ShowFoldersReachability();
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
