#include <exception>
#include "app/pass/WatchPass.h"
#include "app/tray/ConvertControl.h"
#include "app/watch/EntryText.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "platform/Registry.h"
#include "platform/ScopeExit.h"

bool TTrayForm::PassMayStart() const {
    if (Busy || passRunning_) return false;
    if (DefineFoldersForm && DefineFoldersForm->ConfigurationOpen) return false;
    // The box of an error that ended a pass runs its own message loop; ticks
    // handled there would fail again and stack box inside box. The next pass
    // waits until the box is closed. A box about one folder or job file that
    // a pass met holds nothing: ticks handled while it waits run whole passes.
    return !Application().ShowingException();
}

void TTrayForm::CheckTimerTimer() {
    // A report generator that has ended gives its job up to other copies,
    // also while the watching is held.
    ReportRuns.ForgetEnded();
    if (Busy) return;
    // A tick handled while the program closes (inside Exit's last look at the
    // waiting messages) reads nothing: a box about the settings then would
    // come up after the icon has gone.
    if (!PassMayGoOn()) return;
    TMenuItem* pause = TrayMenu.Find("Pause");
    if (pause && pause->Checked()) return;
    if (!PassMayStart()) return;
    RunPass();
    ShowPassBoxes();
}

void TTrayForm::ShowPassBoxes() {
    if (!PassErrors.Pending()) return;
    TrayStatus.SetBoxWaiting(true);
    ShowTrayStatus();
    PassErrors.ShowWaiting([this] { return PassMayGoOn(); });
    TrayStatus.SetBoxWaiting(PassErrors.Pending());
    ShowTrayStatus();
}

void TTrayForm::CheckNowClick() {
    // The menu can be opened while a pass lets messages through; the pass
    // that runs is the check asked for.
    if (!PassMayStart() || checkNowPosted_) return;
    // The pass runs from the message loop, as a tick's does, not inside the
    // icon's message.
    checkNowPosted_ = PostMessageA(Handle(), WM_CHECKNOW, 0, 0) != FALSE;
}

void TTrayForm::CheckNowMessage() {
    checkNowPosted_ = false;
    if (!PassMayStart()) return;
    {
        // However the pass ends, the next tick comes one whole interval later.
        const ScopeExit afresh([this]() noexcept { CheckTimer.Restart(); });
        RunPass();
    }
    ShowPassBoxes();
}

void TTrayForm::RunPass() {
    passRunning_ = true;
    const ScopeExit ended([this]() noexcept { passRunning_ = false; });
    std::vector<std::string> entries;
    GetFoldersList(entries);
    // A stored interval that is not positive holds the watching; the ticks
    // only look for a usable one.
    TrayStatus.Watching(entries.size(), IntervalSeconds);
    if (IntervalSeconds <= 0) {
        ShowTrayStatus();
        return;
    }
    TWatchPass pass(*this, *this);
    const PassUnderWay underWay(*this, pass);
    // The icon tells of a pass that an error stopped; the error goes on to
    // the standard error box.
    try {
        for (const auto& entry : entries) {
            if (!PassMayGoOn()) return;
            std::string path, styleSheet;
            bool kappel = false, velmark = false;
            FolderData(entry, path, styleSheet, kappel, velmark);
            pass.ProcessFolder(path, styleSheet, kappel, velmark, ProcessSubFolders);
        }
    } catch (const std::exception& error) {
        TrayStatus.CheckStopped(error.what());
        ShowTrayStatus();
        Activity.CheckStopped(error.what());
        throw;
    }
    if (!PassMayGoOn()) return;
    Activity.CheckEnded();
    SYSTEMTIME now;
    GetLocalTime(&now);
    TrayStatus.CheckEnded(now, pass.FilesMade, pass.ReportsStarted, std::move(pass.Unreachable));
    ShowTrayStatus();
}

void TTrayForm::GetFoldersList(std::vector<std::string>& list) {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(settings::kKey)) return;
    // An interval that cannot be read leaves the watching at the pace it
    // had, and the timer's count running on, until it can be read again.
    IntervalSeconds = settingsReader_.Integer(registry, "", settings::kInterval, IntervalSeconds);
    CheckTimer.SetInterval(TimerIntervalMs(IntervalSeconds));
    ProcessSubFolders =
        settingsReader_.Boolean(registry, "", settings::kProcessSubFolders, settings::kDefaultProcessSubFolders);

    std::vector<std::string> names;
    registry.GetKeyNames(names);
    for (const auto& name : names) {
        if (!registry.OpenKeyReadOnly(name)) continue;
        // An entry without a folder would make an empty path, which means
        // the root of the current drive.
        const std::string path = settingsReader_.String(registry, name, settings::kPath);
        if (!path.empty()) {
            const std::string styleSheet = settingsReader_.String(registry, name, settings::kStyleSheet);
            const bool kappel = settingsReader_.Boolean(registry, name, settings::kConvertToKappel, false);
            const bool velmark = settingsReader_.Boolean(registry, name, settings::kConvertToVelmark, false);
            list.push_back(EntryText(path, styleSheet, kappel, velmark));
        }
        registry.OpenKeyReadOnly(settings::kKey);
    }
    registry.CloseKey();
    ShowSettingsErrors();
}

void TTrayForm::FolderData(std::string entry, std::string& path, std::string& styleSheet, bool& kappel, bool& velmark) {
    SplitEntryText(std::move(entry), path, styleSheet, kappel, velmark);
}
