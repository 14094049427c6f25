// The configuration window: one object for the whole run, created hidden.
// Every showing reloads it from the settings store; Close checks the
// interval, saves everything and hides it. While it is open
// (ConfigurationOpen) the watch cycle does nothing.
#pragma once
#include <string>
#include <vector>
#include "browse/BrowseFolder.h"
#include "config/FolderLookups.h"
#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/GroupBox.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Registry.h"
#include "platform/StringGrid.h"

// The folder table: row 0 holds the headings, rows 1 to 10 the folder entries;
// columns: row number, folder, locate, Kappel file, Velmark file, style sheet.
inline constexpr int kTableRows = 11;
inline constexpr int kTableColumns = 6;
enum TableColumn { colNumber = 0, colFolder = 1, colLocate = 2, colKappel = 3, colVelmark = 4, colStyleSheet = 5 };
// What the Kappel and Velmark cells hold.
inline constexpr char kYes[] = "Yes";
inline constexpr char kNo[] = "No";
// Posted to the window when answers to its folder look-ups have come.
inline constexpr UINT WM_FOLDERSREACHED = WM_APP + 1;

class TDefineFoldersForm : public TForm {
public:
    TDefineFoldersForm();

    bool ConfigurationOpen = false;
    bool ReportGeneratorInstalled = false;
    // The interval in seconds last accepted from the interval box.
    int AcceptedInterval = 0;
    // Looked up at every showing; ends with a separator, or is empty.
    std::string StyleSheetFolder;
    // Set when the showing could not read where the style sheets are.
    bool StyleSheetFolderUnread = false;
    bool IgnoreGridClick = false;

    TStringGrid StringGrid;
    TLabel Label1;
    TEdit TimerInterval;
    TCheckBox chkProcessSubFolderFiles;
    TLabel lblConvertersPrompt;
    TLabel lblConvertersLink;
    TLabel lblAdditionalStyleSheets;
    TLabel lblStyleSheetsLink;
    TLabel lblDevelopmentRequest;
    TLabel lblStyleSheetDevelopmentLink;
    TGroupBox grpBoxTip;
    TImage imgProgramIcon;
    TLabel lblTip;
    TLabel lblTabulonWarning;
    TLabel lblTabulonInstall;
    TButton CloseBtn;
    TButton btnHelp;
    TEdit CellEditBox;
    TButton BrowseBtn;
    TComboBox BoolComboBox;
    TComboBox StyleSheetComboBox;
    TBrowseFolder BrowseFolder1;
    // Whether the rows' folders can be reached, asked beside the window.
    TFolderLookups FolderLookups{Handle(), WM_FOLDERSREACHED};

    void CheckReportGeneratorInstalled();
    std::string GetStyleSheetFolder() const;
    // True when the interval is acceptable.
    bool ValidateInterval();

    void TimerIntervalExit();
    void CloseBtnClick();
    void btnHelpClick();
    void lblConvertersLinkClick();
    void lblTabulonInstallClick();
    void lblStyleSheetsLinkClick();
    void lblStyleSheetDevelopmentLinkClick();

    // Folder table editing: editors laid over the current cell.
    void StringGridClick();
    void CellEditBoxClick();
    void CellEditBoxExit();
    void BoolComboBoxExit();
    void StyleSheetComboBoxExit();
    void BrowseBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    bool FormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void FormDpiChanged() override;

private:
    void ShowingSteps();
    // Every value that cannot be read is shown as its default and named in
    // unreadable.
    void LoadSettings(std::vector<std::string>& unreadable);
    void ReadStore(TRegistry& registry, std::vector<std::string>& unreadable);
    // False when the settings key could not be opened.
    bool SaveSettings();
    void WriteEntry(TRegistry& registry, const std::string& name, int row);
    void ClearTable();
    void ArrangeTabOrder();
    void FitListToRow(TComboBox& list);
    void KeepAtBottomEdge(int clientHeight);
    // Lays an editor over a cell of the table.
    void PlaceEditor(TControl& editor, int col, int row, int extraHeight = 0);
    void PlaceList(TComboBox& list, int col, int row);
    // An empty Kappel or Velmark cell of the row becomes "No".
    void DefaultEmptyOutputs(int row);
    bool RowHasFolder(int row) const;
    // Whether a stored or chosen style sheet name is shown and saved: one
    // whose file is in the style sheet folder, "<None>", or any name while
    // the folder cannot be read.
    bool KeepsStyleSheet(const std::string& name) const;
    // Asks whether the row's folder can be reached; its folder cell is
    // greyed once the answer says it cannot.
    void ShowFolderReachability(int row);
    // The same for every row, anew: answers to earlier questions are dropped.
    void ShowFoldersReachability();
    void MarkFolderReachability(int row, bool reachable);
    // Takes the answers that have come.
    void FoldersReached();
    bool TableEditorFocused() const;

    // What this showing read from the store, and what saves since then
    // wrote: Close writes over and removes nothing else. A showing that
    // stopped before its load has read nothing.
    struct TStoreRead {
        bool Loaded = false;                    // the interval and the sub-folder flag
        std::vector<std::string> EntriesByRow;  // index 0 for row 1
        std::vector<std::string> Owned;         // loaded or written sub-keys
    } storeRead_;
};

extern TDefineFoldersForm* DefineFoldersForm;

// The one error box's text that names the settings a load could not read.
std::string UnreadableSettingsText(const std::vector<std::string>& unreadable);
