// The configuration window: one object for the whole run, created hidden.
// While it is open (ConfigurationOpen) the watch cycle does nothing.
#pragma once
#include <array>
#include <string>
#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"

// The folder table: row 0 holds the headings, rows 1 to 10 the folder entries;
// columns: row number, folder, locate, Kappel file, Velmark file, style sheet.
inline constexpr int kTableRows = 11;
inline constexpr int kTableColumns = 6;
enum TableColumn { colNumber = 0, colFolder = 1, colLocate = 2, colKappel = 3, colVelmark = 4, colStyleSheet = 5 };
using TFolderTable = std::array<std::array<std::string, kTableColumns>, kTableRows>;

class TDefineFoldersForm : public TForm {
public:
    TDefineFoldersForm();

    bool ConfigurationOpen = false;
    bool ReportGeneratorInstalled = false;
    int AcceptedInterval = 0;
    std::string StyleSheetFolder;

    TFolderTable Cells{};
    TLabel Label1;
    TEdit TimerInterval;
    TCheckBox chkProcessSubFolderFiles;
    TButton CloseBtn;
    TButton btnHelp;

    void CheckReportGeneratorInstalled();
    std::string GetStyleSheetFolder() const;
    bool ValidateInterval();
    void TimerIntervalExit();
    void CloseBtnClick();
    void btnHelpClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;

private:
    void LoadSettings();
    // False when the settings key could not be opened.
    bool SaveSettings();
    bool IsKnownStyleSheet(const std::string& folder, const std::string& name) const;
};

extern TDefineFoldersForm* DefineFoldersForm;
