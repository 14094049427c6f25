#include "app/ConvertControl.h"
#include <cstring>
#include "app/SingleInstance.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Image.h"
#include "platform/Registry.h"

TTrayForm* TrayForm = nullptr;

#ifndef _WIN64
// The icon record's first layout, which ends after the 64-character tip.
static_assert(NOTIFYICONDATAA_V1_SIZE == 88, "the icon record's first layout is 88 bytes on 32-bit Windows");
#endif

UINT TimerIntervalMs(int seconds) noexcept {
    if (seconds <= 0) return TimerIntervalMs(settings::kDefaultIntervalSeconds);
    const long long milliseconds = static_cast<long long>(seconds) * 1000;
    return milliseconds > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : static_cast<UINT>(milliseconds);
}

TTrayForm::TTrayForm() : TForm(TFormParams{"Halvorn", 200, 100}) {
    DefineFolders = &TrayMenu.Add("Halvorn Configuration");
    DefineFolders->OnClick = [this] { DefineFoldersClick(); };
    Pause1 = &TrayMenu.Add("Pause");
    Pause1->AutoCheck = true;
    ExitOption = &TrayMenu.Add("Exit");
    ExitOption->OnClick = [this] { ExitOptionClick(); };
    CheckTimer.OnTimer = [this] { CheckTimerTimer(); };
}

void TTrayForm::FormCreate() {
    IconData = NOTIFYICONDATAA{};
    IconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    IconData.hWnd = Handle();
    IconData.uID = 0;
    IconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    IconData.uCallbackMessage = WM_TRAYICON;
    // The notification area shows small icons: the image drawn for their
    // size, rather than the large one scaled down.
    TrayIcon = LoadIconOfSize(Application().Instance(), "MAINICON", GetSystemMetrics(SM_CXSMICON));
    IconData.hIcon = TrayIcon.get();
    std::strncpy(IconData.szTip, "Halvorn", 63);

    ReadStartSettings();
    CheckTimer.SetInterval(TimerIntervalMs(IntervalSeconds));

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

void TTrayForm::AddIcon() { Shell_NotifyIconA(NIM_ADD, &IconData); }

void TTrayForm::RemoveIcon() { Shell_NotifyIconA(NIM_DELETE, &IconData); }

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
    if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION) {
        result = SessionEndMessage(message, wParam);
        return true;
    }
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
        SetForegroundWindow(Handle());
        POINT at{};
        GetCursorPos(&at);
        TrayMenu.Popup(Handle(), at.x, at.y);
        PostMessageA(Handle(), WM_NULL, 0, 0);
        break;
    }
    default: break;
    }
}

void TTrayForm::DefineFoldersClick() { DefineFoldersForm->Show(); }

void TTrayForm::ExitOptionClick() {
    Exiting = true;
    RemoveIcon();
    Application().ProcessMessages();
    Application().Terminate();
}

// Closing the main form ends the program, also from outside (the installer
// closes it so before it replaces the program): a running pass ends too.
void TTrayForm::FormClose(TCloseAction&) {
    Exiting = true;
    RemoveIcon();
}

void TTrayForm::FormDestroy() { RemoveIcon(); }
