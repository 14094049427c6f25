// The tray form as the host of its passes, and the form's own entries into
// the pass's work.
#include "app/pass/FolderWalk.h"
#include "app/pass/ReportLaunch.h"
#include "app/pass/StyleSheet.h"
#include "app/pass/WatchPass.h"
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"

// Marks the time a pass runs. The form keeps a bare pointer to the pass, so the pass must be
// declared before this guard: it is then destroyed after it, and the pointer never outlives the
// pass, even when an exception ends it.
TTrayForm::PassUnderWay::PassUnderWay(TTrayForm& form, TWatchPass& pass) : form_(form) {
    form_.currentPass_ = &pass;
    // A later start that finds this copy not answering learns that it is
    // at work, not hung.
    if (form_.SingleInstance) form_.SingleInstance->SetBusy(true);
}

TTrayForm::PassUnderWay::~PassUnderWay() {
    if (form_.SingleInstance) form_.SingleInstance->SetBusy(false);
    form_.currentPass_ = nullptr;
    form_.EndShutdownBlock();
}

void TTrayForm::LetMessagesThrough() { Application().ProcessMessages(); }

void TTrayForm::ConverterCallsEnded() { EndShutdownBlock(); }

TActivity& TTrayForm::PassActivity() { return Activity; }

std::string TTrayForm::StyleSheetFolder() const {
    // Without the folders form the result is an empty string.
    return DefineFoldersForm ? DefineFoldersForm->GetStyleSheetFolder() : std::string();
}

HWND TTrayForm::LaunchWindow() const { return Handle(); }

// Runs a pass over one folder, outside the timer's cycle. The guard is still alive while the
// waiting boxes are shown, so currentPass_ stays set until the last of them is done.
// ProcessSubFolders is used as the form holds it; the settings are not read again here.
void TTrayForm::ProcessFolder(std::string folder, const std::string& styleSheet, bool kappel, bool velmark) {
    TWatchPass pass(*this, *this);
    const PassUnderWay underWay(*this, pass);
    pass.ProcessFolder(std::move(folder), styleSheet, kappel, velmark, ProcessSubFolders);
    PassErrors.ShowWaiting([this] { return PassMayGoOn(); });
}

// The leading :: picks the free function; without it this method would call itself. The same holds
// for the forwarding methods below.
void TTrayForm::CollectSubFolders(const std::string& folder, std::vector<std::string>& list) {
    ::CollectSubFolders(folder, list);
}

std::string TTrayForm::StyleSheetPath(const std::string& styleSheet) const {
    return ::StyleSheetPath(StyleSheetFolder(), styleSheet);
}

void TTrayForm::GetStyleSheetFileExt(const std::string& styleSheetPath, std::string& extension) {
    ::GetStyleSheetFileExt(styleSheetPath, extension);
}

bool TTrayForm::GetReportGeneratorPath(std::string& path) { return ::GetReportGeneratorPath(path); }

// The claim is passed on by std::move, so no second share of it is left behind here.
bool TTrayForm::LaunchReportGenerator(const std::string& input, const std::string& styleSheetPath,
                                      const std::string& report, std::shared_ptr<TJobClaim> claim) {
    return ::LaunchReportGenerator(*this, *this, input, styleSheetPath, report, std::move(claim));
}
