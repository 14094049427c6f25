// A showing of the configuration window, and its end by Close or by the
// title bar.
#include "config/DefineFolders.h"
#include "config/StyleSheetList.h"
#include "platform/Application.h"

namespace {
// The window's outer height with and without the report generator warning.
constexpr int kHeightWithReportGenerator = 390;
constexpr int kHeightWithWarning = 408;
}  // namespace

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
