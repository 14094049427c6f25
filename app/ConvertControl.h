// The tray controller: the hidden main form that owns the tray icon, its menu
// and the watch timer, and runs the watch cycle over the folder entries.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>
#include "app/Activity.h"
#include "app/ActivityForm.h"
#include "app/SettingsReader.h"
#include "app/SingleInstance.h"
#include "app/FoundNames.h"
#include "app/InspectionFaults.h"
#include "app/PassErrors.h"
#include "app/ReportRuns.h"
#include "app/TrayIcons.h"
#include "app/TrayStatus.h"
#include "config/Settings.h"
#include "convert/ConversionPass.h"
#include "convert/JobFileNotices.h"
#include "platform/Files.h"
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

// Milliseconds for a stored interval in seconds. Zero and negative intervals
// hold the watching (no pass runs), but the timer keeps ticking at the default
// interval, so that a usable interval stored later is found; an interval
// longer than the system timer can run (about 24.8 days) is cut to that
// longest interval.
UINT TimerIntervalMs(int seconds) noexcept;

class TTrayForm : public TForm {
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
    bool Busy = false;
    // The calls folder processing has made to the file system for the watched
    // folders: their searches, the existence tests the searches could not
    // answer and the probes of inputs.
    TFileCalls FileCalls;
    // Set once the program is ending ("Exit", the tray form closed, the end of
    // the session); a pass that is running ends before its next step.
    bool Exiting = false;
    // Set while the session may be ending: the pass that runs ends before its
    // next step, and no conversion starts that the system could cut short.
    bool SessionEnding = false;
    // The mailbox through which later starts find this copy, and learn
    // whether it is busy or ending; none in the tests' forms.
    TSingleInstance* SingleInstance = nullptr;
    TInspectionFaults InspectionFaults;
    // What conversions have shown the user about job files, so that no pass
    // shows it again for the same file.
    JobFileNotices ConversionNotices;
    TReportRuns ReportRuns;
    TPassErrors PassErrors;
    // The entries left out for names the user's code page cannot spell that
    // the folders' logs tell of already.
    TSkippedNames SkippedNames;
    // What the program did, for the "Recent activity" window; kept in the
    // user's local application data.
    TActivity Activity{ActivityFilePath()};
    // Made when the user first asks for it.
    std::unique_ptr<TActivityForm> ActivityForm;

    // False once the program or the session is ending: a pass stops where it is.
    bool PassMayGoOn() const;
    // False while a pass runs or must not start: the configuration window is
    // open, or a failed pass's error box is. "Pause" is not asked.
    bool PassMayStart() const;

    void CheckTimerTimer();
    void GetFoldersList(std::vector<std::string>& list);
    static void FolderData(std::string entry, std::string& path, std::string& styleSheet, bool& kappel, bool& velmark);
    // The work of one folder entry, as a pass of its own.
    void ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark);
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
    bool GetReportGeneratorPath(std::string& path) const;
    // The same for a launch: where none can be found, the pass tells the
    // user once, and again should it come back.
    bool FindReportGenerator(std::string& program);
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

private:
    // What one pass keeps across its folder entries: the reports it launched,
    // so that no report is launched twice in one pass, not even by two entries
    // naming one folder.
    class WatchPass {
        TTrayForm& form_;

    public:
        // The form's pass while it lives.
        explicit WatchPass(TTrayForm& form);
        ~WatchPass();
        WatchPass(const WatchPass&) = delete;
        WatchPass& operator=(const WatchPass&) = delete;

        std::unordered_set<std::string> LaunchedReports;
        // The conversion look-ups whose answers hold for the pass, shared by
        // its entries.
        ConversionPass Conversions;
        // When the pass last let the waiting messages through.
        ULONGLONG MessagesLetThrough = GetTickCount64();
        // What the pass made and started, for the icon's tip.
        unsigned FilesMade = 0;
        unsigned ReportsStarted = 0;
        // The entries' folders the pass could not search, as entered, each once.
        std::vector<std::string> Unreachable;
        std::unordered_set<std::string> UnreachableKeys;
    };
    // Between two steps of a pass: lets the waiting messages through once the
    // pass has kept them waiting a while, so that the icon, its menu and the
    // windows answer during a long pass; then PassMayGoOn.
    bool NextStep(WatchPass& pass);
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
    // Tells once, in the folder's log, that a job taken by its short name
    // cannot be converted: the name of its output is another file's short name.
    void TellOutputNameTaken(ConversionPass& conversions, const std::string& folder, const std::string& job,
                             const std::string& output);
    // Tells once, in the folder's log and the recent activity (by the job
    // file that met it), that no work folder can be made or used there, so
    // that nothing can be made in that folder.
    void TellWorkFolderRefused(ConversionPass& conversions, const std::string& folder, const std::string& job,
                               DWORD reason);
    // The work of one folder entry within the given pass.
    void ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark,
                       WatchPass& pass);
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
    WatchPass* currentPass_ = nullptr;
    bool shutdownBlocked_ = false;
    bool passRunning_ = false;
    // A "Check now" waits in the queue: a second one adds nothing.
    bool checkNowPosted_ = false;
};

extern TTrayForm* TrayForm;
