// The configuration window's controls, where they stand and how they follow
// the window's size.
#include "config/DefineFolders.h"
#include "platform/Application.h"

TDefineFoldersForm* DefineFoldersForm = nullptr;

namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 380;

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
    if (message == WM_FOLDERSREACHED) {
        FoldersReached();
        result = 0;
        return true;
    }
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
