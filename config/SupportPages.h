// The maker's web pages that the configuration window's links open.
#pragma once

namespace support_pages {
// Current office software and file converter updates.
inline constexpr char kConverterUpdates[] = "https://www.orvane.com/support/office-software-updates";
// The collection of style sheets for the field software.
inline constexpr char kFieldoraStyleSheets[] = "https://www.orvane.com/support/fieldora-style-sheets";
// Technical sheet on developing XSLT style sheets, to read before asking for a custom one.
inline constexpr char kStyleSheetDevelopmentBulletin[] =
    "https://www.orvane.com/support/bulletins/developing-xslt-style-sheets.pdf";
// The report generator's installer.
inline constexpr char kTabulonInstaller[] = "https://www.orvane.com/downloads/tabulon/TabulonSetup.exe";
}  // namespace support_pages
