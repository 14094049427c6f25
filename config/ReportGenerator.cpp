/*
 * Finds the report generator through its per-user registry key: one method notes whether the key
 * opens, the other takes the folder part of the style sheet file stored there.
 * CheckReportGeneratorInstalled has to run first, since GetStyleSheetFolder returns an empty
 * folder while the flag is false.
 */
#include "config/DefineFolders.h"
#include "config/ReportGenerator.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"

void TDefineFoldersForm::CheckReportGeneratorInstalled() {
    TRegistry registry(HKEY_CURRENT_USER);
    ReportGeneratorInstalled = registry.OpenKeyReadOnly(report_generator::kUserKey);
}

std::string TDefineFoldersForm::GetStyleSheetFolder() const {
    if (!ReportGeneratorInstalled) return {};
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(report_generator::kUserKey)) return {};
    try {
        return ExtractFilePath(registry.ReadString(report_generator::kStyleSheetFileValue));
    } catch (const ERegistryException& error) {
        // The value is the report generator's, not ours: said with its key.
        throw ERegistryException(std::string(report_generator::kUserKeyPlace) + ": " + error.what());
    }
}
