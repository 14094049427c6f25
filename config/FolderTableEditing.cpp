// Editing the folder table cell by cell: editors laid over the current cell
// hand their values back to the table when they lose the focus. Nothing
// reaches the settings store before Close.
#include "config/DefineFolders.h"

namespace {
constexpr int kYesItem = 0;
constexpr int kNoItem = 1;
// The closed drop-down list leaves room for its list below.
constexpr int kDropDownHeight = 200;
}  // namespace

bool TDefineFoldersForm::RowHasFolder(int row) const { return !StringGrid.Cells(colFolder, row).empty(); }

bool TDefineFoldersForm::TableEditorFocused() const {
    return CellEditBox.Focused() || BoolComboBox.Focused() || StyleSheetComboBox.Focused();
}

void TDefineFoldersForm::DefaultEmptyOutputs(int row) {
    for (int column : {colKappel, colVelmark})
        if (StringGrid.Cells(column, row).empty()) StringGrid.SetCells(column, row, kNo);
}

void TDefineFoldersForm::PlaceEditor(TControl& editor, int col, int row, int extraHeight) {
    const RECT cell = StringGrid.CellRect(col, row);
    const TBounds grid = StringGrid.Bounds();
    editor.SetBounds({cell.left + grid.Left + 2, cell.top + grid.Top + 3, cell.right - cell.left,
                      cell.bottom - cell.top + extraHeight});
}

void TDefineFoldersForm::PlaceList(TComboBox& list, int col, int row) {
    // A list's window height includes its drop-down part.
    PlaceEditor(list, col, row, kDropDownHeight);
    // A new size gives the list its standard height again.
    FitListToRow(list);
}

void TDefineFoldersForm::FormDpiChanged() {
    // A list laid over a cell took the height its new font gives it; it is
    // as high as a row again.
    for (TComboBox* list : {&BoolComboBox, &StyleSheetComboBox})
        if (list->Visible()) FitListToRow(*list);
}

void TDefineFoldersForm::StringGridClick() {
    if (IgnoreGridClick) return;
    const int col = StringGrid.Col(), row = StringGrid.Row();
    const bool hasFolder = RowHasFolder(row);
    if (col == colFolder && hasFolder) DefaultEmptyOutputs(row);
    if (col == colFolder) {
        PlaceEditor(BrowseBtn, colLocate, row);
        BrowseBtn.SetVisible(true);
        BrowseBtn.SetFocus();
        PlaceEditor(CellEditBox, colFolder, row);
        CellEditBox.SetText(StringGrid.Cells(colFolder, row));
        CellEditBox.SetVisible(true);
        CellEditBox.SetFocus();
    } else if ((col == colKappel || col == colVelmark) && hasFolder) {
        PlaceList(BoolComboBox, col, row);
        BoolComboBox.SetItemIndex(StringGrid.Cells(col, row) == kYes ? kYesItem : kNoItem);
        BoolComboBox.SetVisible(true);
        BoolComboBox.SetFocus();
    } else if (col == colLocate && hasFolder) {
        PlaceEditor(BrowseBtn, colLocate, row);
        BrowseBtn.SetVisible(true);
        BrowseBtn.SetFocus();
    } else if (col == colStyleSheet && hasFolder && ReportGeneratorInstalled) {
        PlaceList(StyleSheetComboBox, col, row);
        const std::string& current = StringGrid.Cells(col, row);
        const auto items = StyleSheetComboBox.Items();
        int selected = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == current) {
                selected = static_cast<int>(i);
                break;
            }
        }
        StyleSheetComboBox.SetItemIndex(selected);
        StyleSheetComboBox.SetVisible(true);
        StyleSheetComboBox.SetFocus();
    }
}

void TDefineFoldersForm::CellEditBoxExit() {
    const int col = StringGrid.Col(), row = StringGrid.Row();
    const std::string text = CellEditBox.Text();
    StringGrid.SetCells(col, row, text);
    if (col == colFolder) {
        ShowFolderReachability(row);
        if (text.empty()) {
            for (int column : {colKappel, colVelmark, colStyleSheet}) StringGrid.SetCells(column, row, "");
        } else {
            DefaultEmptyOutputs(row);
        }
    }
    CellEditBox.SetText("");
    CellEditBox.SetVisible(false);
}

void TDefineFoldersForm::CellEditBoxClick() {
    CellEditBox.SetText(StringGrid.Cells(StringGrid.Col(), StringGrid.Row()));
}

void TDefineFoldersForm::BoolComboBoxExit() {
    const int row = StringGrid.Row();
    if (RowHasFolder(row)) StringGrid.SetCells(StringGrid.Col(), row, BoolComboBox.Text());
    BoolComboBox.SetVisible(false);
}

void TDefineFoldersForm::StyleSheetComboBoxExit() {
    const int row = StringGrid.Row();
    if (RowHasFolder(row)) StringGrid.SetCells(StringGrid.Col(), row, StyleSheetComboBox.Text());
    StyleSheetComboBox.SetVisible(false);
}

void TDefineFoldersForm::BrowseBtnClick() {
    // The shell's dialog may confirm an item that is no folder on disk.
    if (!BrowseFolder1.Execute() || BrowseFolder1.Directory.empty()) return;
    const int row = StringGrid.Row();
    StringGrid.SetCells(colFolder, row, BrowseFolder1.Directory);
    ShowFolderReachability(row);
    DefaultEmptyOutputs(row);
}
