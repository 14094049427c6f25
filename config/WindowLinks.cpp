// The Help button and the links to the maker's web pages.
#include "config/DefineFolders.h"
#include <shellapi.h>
#include "config/SupportPages.h"
#include "help/HelpForm.h"

namespace {

// The address needs its scheme: the shell picks the program to open it with from "https", and
// would take a bare host name for a file.
void OpenWebPage(const char* address) {
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void TDefineFoldersForm::btnHelpClick() {
    // The help window may not exist, and the button then does nothing.
    if (HelpDisplayForm) HelpDisplayForm->Show();
}

void TDefineFoldersForm::lblConvertersLinkClick() { OpenWebPage(support_pages::kConverterUpdates); }

void TDefineFoldersForm::lblTabulonInstallClick() { OpenWebPage(support_pages::kTabulonInstaller); }

void TDefineFoldersForm::lblStyleSheetsLinkClick() { OpenWebPage(support_pages::kFieldoraStyleSheets); }

void TDefineFoldersForm::lblStyleSheetDevelopmentLinkClick() {
    OpenWebPage(support_pages::kStyleSheetDevelopmentBulletin);
}
