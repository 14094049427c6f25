// The tray controller: the hidden main form that owns the tray icon, its menu
// and the watch timer, and runs the watch cycle over the folder entries.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "app/activity/Activity.h"
#include "app/activity/ActivityForm.h"
#include "app/pass/PassHost.h"
#include "app/pass/PassMemory.h"
#include "app/tray/SingleInstance.h"
#include "app/tray/TrayIcons.h"
#include "app/tray/TrayStatus.h"
#include "app/watch/SettingsReader.h"
#include "app/watch/TimerInterval.h"
#include "config/Settings.h"
#include "convert/JobClaim.h"
#include "platform/Form.h"
#include "platform/PopupMenu.h"
#include "platform/Timer.h"

// The icon's callback message.
inline constexpr UINT WM_TRAYICON = WM_USER + 1;
// Shows the errors that reading the settings at start-up found.
inline constexpr UINT WM_SHOWSETTINGSERRORS = WM_USER + 2;
// Runs the check that "Check now" asked for.
inline constexpr UINT WM_CHECKNOW = WM_USER + 4;

// The menu item that opens the recent activity; the ellipsis says that it
// opens a window.
inline constexpr char kRecentActivityCaption[] = "Recent activity\xE2\x80\xA6";

class TWatchPass;

// The form is the pass's host; what passes keep from one to the next lives
// with it.
class TTrayForm : public TForm, public TPassHost, public TPassMemory {
public:
    TTrayForm();

    TTimer CheckTimer{5000};
    TPopupMenu TrayMenu;
    TMenuItem* DefineFolders = nullptr;
    TMenuItem* RecentActivity = nullptr;
    TMenuItem* CheckNow = nullptr;
    TMenuItem* Pause1 = nullptr;
    TMenuItem* ExitOption = nullptr;

    // The icon's record, in Unicode: the tip holds a dash and paths of any
    // code page, up to the notification area's 128 characters.
    NOTIFYICONDATAW IconData{};
    // What the icon tells: its tip and its look follow this.
    TTrayStatus TrayStatus;
    std::optional<TTrayIcons> TrayIcons;
    int IntervalSeconds = settings::kDefaultIntervalSeconds;
    bool ProcessSubFolders = false;
    // Set once the program is ending ("Exit", the tray form closed, the end of
    // the session); a pass that is running ends before its next step.
    bool Exiting = false;
    // Set while the session may be ending: the pass that runs ends before its
    // next step, and no conversion starts that the system could cut short.
    bool SessionEnding = false;
    // The mailbox through which later starts find this copy, and learn
    // whether it is busy or ending; none in the tests' forms.
    TSingleInstance* SingleInstance = nullptr;
    // What the program did, for the "Recent activity" window; kept in the
    // user's local application data.
    TActivity Activity{ActivityFilePath()};
    // Made when the user first asks for it.
    std::unique_ptr<TActivityForm> ActivityForm;

    // False once the program or the session is ending: a pass stops where it is.
    bool PassMayGoOn() const override;
    // False while a pass runs or must not start: the configuration window is
    // open, or a failed pass's error box is. "Pause" is not asked.
    bool PassMayStart() const;

    void CheckTimerTimer();
    void GetFoldersList(std::vector<std::string>& list);
    static void FolderData(std::string entry, std::string& path, std::string& styleSheet, bool& kappel, bool& velmark);
    // The work of one folder entry, as a pass of its own.
    void ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark);
    // Every folder below a folder that ends with a separator.
    void CollectSubFolders(const std::string& folder, std::vector<std::string>& list);

    // The style sheet file for a style sheet name: the .xsl file in the style
    // sheet folder when it exists, else the .xslt file.
    std::string StyleSheetPath(const std::string& styleSheet) const;
    // The report extension the style sheet declares, "xml" when it declares
    // none. Throws EInOutError when the style sheet cannot be read.
    static void GetStyleSheetFileExt(const std::string& styleSheetPath, std::string& extension);
    // The report generator's executable, from the install folder in the
    // program's own registry view or else in the other one. False when no
    // install folder is known: path is then left as it was when the key is missing, or is a
    // bare "\Tabulon.exe" when the folder value is empty.
    static bool GetReportGeneratorPath(std::string& path);
    // Starts the report generator for one report and does not wait for it;
    // nothing is started while the previous launch for that report still runs.
    // The claim on the report's job, if any, is kept while the generator runs.
    // True when a report generator was started.
    bool LaunchReportGenerator(const std::string& input, const std::string& styleSheetPath, const std::string& report,
                               std::shared_ptr<TJobClaim> claim = nullptr);

    void TrayIconNotify(LPARAM mouseMessage);
    // Shows the tray status in the icon's tip and look, when either changed.
    void ShowTrayStatus();
    void DefineFoldersClick();
    // Shows the recent activity, bringing its window to the front when it is
    // open already.
    void RecentActivityClick();
    // Runs a pass at once, also while paused, unless a pass runs or may not
    // start; the timer then counts its interval afresh.
    void CheckNowClick();
    void ExitOptionClick();

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;
    bool FormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // What the pass asks of the form.
    void LetMessagesThrough() override;
    void ConverterCallsEnded() override;
    TActivity& PassActivity() override;
    std::string StyleSheetFolder() const override;
    HWND LaunchWindow() const override;

private:
    // A pass under way: later starts learn that this copy is at work, and a
    // session's end asks whether a converter call runs.
    class PassUnderWay {
        TTrayForm& form_;

    public:
        PassUnderWay(TTrayForm& form, TWatchPass& pass);
        ~PassUnderWay();
        PassUnderWay(const PassUnderWay&) = delete;
        PassUnderWay& operator=(const PassUnderWay&) = delete;
    };
    void CheckNowMessage();
    // Shows the boxes the last pass met, while later ticks go on.
    void ShowPassBoxes();
    LRESULT SessionEndMessage(UINT message, WPARAM wParam);
    // While a converter call runs when the session may end: tells the system
    // why the program holds the end back, where it can be told.
    void StartShutdownBlock();
    // Once no converter call runs any more.
    void EndShutdownBlock();
    // A pass over every folder entry, once its start was allowed; the boxes
    // it met wait in PassErrors.
    void RunPass();
    // Whatever is stored, leaves the two settings readable or at their
    // defaults; errors wait in the settings reader.
    void ReadStartSettings() noexcept;
    void ShowSettingsErrors();
    void AddIcon();
    // The folder entries stored now, for the tip before the first pass.
    static size_t StoredFolderCount() noexcept;
    // Puts the status's tip and icon into the icon's record; false when they
    // were there already.
    bool SetTrayRecord();
    void RemoveIcon();
    TSettingsReader settingsReader_;
    UINT taskbarCreated_ = 0;
    // The pass that runs now, if any.
    TWatchPass* currentPass_ = nullptr;
    bool shutdownBlocked_ = false;
    bool passRunning_ = false;
    // A "Check now" waits in the queue: a second one adds nothing.
    bool checkNowPosted_ = false;
};

extern TTrayForm* TrayForm;
