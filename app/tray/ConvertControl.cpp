/*
 * Runs the program from the notification area: builds the menu, puts up the icon and turns window
 * messages into actions. FormCreate reads the settings, fills the icon's record and adds the icon;
 * after that ShowTrayStatus sends the record again when the status has changed it. Clicks on the
 * icon, a later start's request, posted checks and the session's end come in through FormMessage.
 * The Exit item and the closing of the form both set Exiting, which ends a running pass before its
 * next step, and take the icon down.
 */
#include "app/tray/ConvertControl.h"
#include <cstddef>
#include <cwchar>
#include "app/tray/SingleInstance.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Registry.h"

TTrayForm* TrayForm = nullptr;

// The icon record's second layout: the 128-character tip, and no field that
// a later system added.
static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) == kLongestTrayTip + 1, "the tip holds 128 characters");
static_assert(offsetof(NOTIFYICONDATAW, szTip) + sizeof(NOTIFYICONDATAW::szTip) <= NOTIFYICONDATAW_V2_SIZE,
              "the tip lies inside the record's second layout");
#ifndef _WIN64
static_assert(NOTIFYICONDATAW_V2_SIZE == 936, "the second layout is 936 bytes on 32-bit Windows");
#else
static_assert(NOTIFYICONDATAW_V2_SIZE == 952, "the second layout is 952 bytes on 64-bit Windows");
#endif

TTrayForm::TTrayForm() : TForm(TFormParams{"Halvorn", 200, 100}) {
    DefineFolders = &TrayMenu.Add("Halvorn Configuration");
    DefineFolders->OnClick = [this] { DefineFoldersClick(); };
    RecentActivity = &TrayMenu.Add(kRecentActivityCaption);
    RecentActivity->OnClick = [this] { RecentActivityClick(); };
    CheckNow = &TrayMenu.Add("Check now");
    CheckNow->OnClick = [this] { CheckNowClick(); };
    Pause1 = &TrayMenu.Add("Pause");
    Pause1->AutoCheck = true;
    // The click leaves the timer alone: it hands the new check mark to the status and redraws the
    // icon.
    Pause1->OnClick = [this] {
        TrayStatus.SetPaused(Pause1->Checked());
        ShowTrayStatus();
    };
    ExitOption = &TrayMenu.Add("Exit");
    ExitOption->OnClick = [this] { ExitOptionClick(); };
    CheckTimer.OnTimer = [this] { CheckTimerTimer(); };
}

void TTrayForm::FormCreate() {
    IconData = NOTIFYICONDATAW{};
    IconData.cbSize = NOTIFYICONDATAW_V2_SIZE;
    IconData.hWnd = Handle();
    // Window and number together identify the icon to the shell, so later changes and the removal
    // must carry the same pair.
    IconData.uID = 0;
    IconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    IconData.uCallbackMessage = WM_TRAYICON;
    // Drawn at the size the notification area shows, not scaled down from
    // the large icon by the shell.
    TrayIcons.emplace(Application().Instance(), "MAINICON");

    // Comes before the timer and the status, which both take the interval read here.
    ReadStartSettings();
    CheckTimer.SetInterval(TimerIntervalMs(IntervalSeconds));
    TrayStatus.Watching(StoredFolderCount(), IntervalSeconds);
    // TrayIcons must be filled by now, or the record would hold no icon. The result is not needed,
    // as AddIcon sends the whole record.
    SetTrayRecord();

    // The shell announces a new notification area with this message; the icon
    // is added again then, or the program would be left without its door.
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    AddIcon();
    // The settings' errors are shown once the message loop runs, when the
    // icon, its menu and every window are there.
    PostMessageA(Handle(), WM_SHOWSETTINGSERRORS, 0, 0);

    EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    Busy = false;
}

void TTrayForm::ReadStartSettings() noexcept {
    // Both defaults are set before anything can fail, so a key that does not open still leaves
    // usable values.
    IntervalSeconds = settings::kDefaultIntervalSeconds;
    ProcessSubFolders = settings::kDefaultProcessSubFolders;
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(settings::kKey, true)) return;
    // A default that cannot be written leaves the program as it would be
    // with the value written.
    const auto writeDefault = [&](const auto& write) {
        try {
            write();
        } catch (const ERegistryException& error) {
            settingsReader_.Add(error.what());
        }
    };
    // Each value is handled by itself: a missing one is written with its default, a present one
    // goes through the settings reader, whose errors wait for ShowSettingsErrors.
    if (registry.ValueExists(settings::kInterval))
        IntervalSeconds =
            settingsReader_.Integer(registry, "", settings::kInterval, settings::kDefaultIntervalSeconds);
    else
        writeDefault([&] { registry.WriteInteger(settings::kInterval, settings::kDefaultIntervalSeconds); });
    if (registry.ValueExists(settings::kProcessSubFolders))
        ProcessSubFolders =
            settingsReader_.Boolean(registry, "", settings::kProcessSubFolders, settings::kDefaultProcessSubFolders);
    else
        writeDefault([&] { registry.WriteBool(settings::kProcessSubFolders, settings::kDefaultProcessSubFolders); });
}

void TTrayForm::ShowSettingsErrors() {
    const std::string report = settingsReader_.TakeReport();
    if (!report.empty()) Application().ShowException(report);
}

size_t TTrayForm::StoredFolderCount() noexcept {
    try {
        TRegistry registry(HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(settings::kKey)) return 0;
        std::vector<std::string> names;
        registry.GetKeyNames(names);
        size_t count = 0;
        for (const auto& name : names) {
            if (!registry.OpenKeyReadOnly(name)) continue;
            // An entry without a path, or with an empty one, does not count as a folder.
            if (registry.ValueExists(settings::kPath) && !registry.ReadString(settings::kPath).empty()) ++count;
            // Entry names are opened relative to the open key, so the parent must be opened again,
            // or the next name would be sought below this entry.
            registry.OpenKeyReadOnly(settings::kKey);
        }
        return count;
    } catch (const std::exception&) {
        // The first pass counts again and reports what it cannot read.
        return 0;
    }
}

bool TTrayForm::SetTrayRecord() {
    const std::wstring tip = TrayStatus.Tip();
    const HICON icon = TrayIcons ? TrayIcons->Icon(TrayStatus.Look()) : nullptr;
    // Nothing changed means no call to the shell, as ShowTrayStatus sends the record only on true.
    if (icon == IconData.hIcon && tip == IconData.szTip) return false;
    IconData.hIcon = icon;
    // One place stays free for the terminator, which wmemcpy does not write: a tip of 140
    // characters keeps 127, and the zero goes to index 127.
    const size_t length = tip.size() < kLongestTrayTip ? tip.size() : kLongestTrayTip;
    std::wmemcpy(IconData.szTip, tip.data(), length);
    IconData.szTip[length] = L'\0';
    return true;
}

void TTrayForm::ShowTrayStatus() {
    if (SetTrayRecord()) Shell_NotifyIconW(NIM_MODIFY, &IconData);
}

// Sends the record as it stands, so an icon added again after the shell restarts shows the present
// tip and look.
void TTrayForm::AddIcon() { Shell_NotifyIconW(NIM_ADD, &IconData); }

// May run more than once on the way out, from the Exit item, FormClose and FormDestroy; removing
// an icon that is gone merely fails.
void TTrayForm::RemoveIcon() { Shell_NotifyIconW(NIM_DELETE, &IconData); }

// True means the message is dealt with and result is its answer; false leaves it to the form's
// other handling.
bool TTrayForm::FormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_TRAYICON) {
        TrayIconNotify(lParam);
        result = 0;
        return true;
    }
    if (message == WM_SHOWCONFIGURATION) {
        DefineFoldersClick();
        result = 0;
        return true;
    }
    if (message == WM_SHOWSETTINGSERRORS) {
        ShowSettingsErrors();
        result = 0;
        return true;
    }
    if (message == WM_CHECKNOW) {
        CheckNowMessage();
        result = 0;
        return true;
    }
    if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION) {
        result = SessionEndMessage(message, wParam);
        return true;
    }
    // The number is known only at run time. Zero means it is not registered, and without that test
    // WM_NULL, which is 0 and which TrayIconNotify posts and later starts send, would add the icon
    // again.
    if (taskbarCreated_ != 0 && message == taskbarCreated_) {
        AddIcon();
        result = 0;
        return true;
    }
    return false;
}

void TTrayForm::TrayIconNotify(LPARAM mouseMessage) {
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
        DefineFoldersForm->Show();
        break;
    case WM_RBUTTONDOWN: {
        // Without the foreground, the menu would stay open when the user clicks elsewhere.
        SetForegroundWindow(Handle());
        // Decided afresh each time the menu opens, since a pass may have started or ended since.
        CheckNow->Enabled = PassMayStart();
        POINT at{};
        GetCursorPos(&at);
        TrayMenu.Popup(Handle(), at.x, at.y);
        // Makes the menu's window handle one more message after the menu closes, so that the next
        // menu does not vanish at once.
        PostMessageA(Handle(), WM_NULL, 0, 0);
        break;
    }
    default: break;
    }
}

void TTrayForm::DefineFoldersClick() { DefineFoldersForm->Show(); }

void TTrayForm::RecentActivityClick() {
    // Made once and kept, so later clicks show the same window.
    if (!ActivityForm) ActivityForm = std::make_unique<TActivityForm>(Activity.Record);
    ActivityForm->Show();
}

void TTrayForm::ExitOptionClick() {
    // Set before messages are let through, so that whatever they run already finds PassMayGoOn
    // false.
    Exiting = true;
    if (SingleInstance) SingleInstance->SetEnding();
    RemoveIcon();
    Application().ProcessMessages();
    Application().Terminate();
}

// Closing the main form ends the program, also from outside (the installer
// closes it so before it replaces the program): a running pass ends too.
void TTrayForm::FormClose(TCloseAction&) {
    Exiting = true;
    if (SingleInstance) SingleInstance->SetEnding();
    RemoveIcon();
}

void TTrayForm::FormDestroy() { RemoveIcon(); }
