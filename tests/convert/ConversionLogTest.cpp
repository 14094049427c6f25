/*
 * Checks how a message becomes a line of a folder's log. A line is the message, " Date: " and the
 * day in the user's short date format, and it is added only when the log has no identical line
 * yet. The tests fix that format first wherever they compare text, then write through
 * WriteLogEntry and compare the whole file byte for byte. The last two make the writing fail and
 * expect EInOutError.
 */
#include "convert/ConversionLog.h"
#include "convert/ConverterFixtures.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"

namespace {

class ConversionLogTest : public HalvornTest {
protected:
    TempDir dir;
    std::string LogPath() const { return dir / "Halvorn.log"; }
    // Sets the date fields alone; weekday and time stay zero, and the formats used here show
    // neither.
    static SYSTEMTIME Day(WORD year, WORD month, WORD day) {
        SYSTEMTIME date{};
        date.wYear = year;
        date.wMonth = month;
        date.wDay = day;
        return date;
    }
};

TEST_F(ConversionLogTest, OneLinePerMessageAndDayInTheUsersShortDateFormat) {
    ScopedLocaleValue shortDate(LOCALE_SSHORTDATE, "dd/MM/yyyy");
    const SYSTEMTIME monday = Day(2025, 12, 14), tuesday = Day(2025, 12, 15);
    // The date is part of what is compared: three writes on the 14th leave one line, and the same
    // message on the 15th gets its own.
    for (int pass = 0; pass < 3; ++pass) WriteLogEntry(dir.Path(), "Cannot locate X.)", monday);
    WriteLogEntry(dir.Path(), "Other", monday);
    for (int pass = 0; pass < 2; ++pass) WriteLogEntry(dir.Path(), "Cannot locate X.)", tuesday);
    EXPECT_EQ(ReadTextFile(LogPath()),
              "Cannot locate X.) Date: 14/12/2025\r\n"
              "Other Date: 14/12/2025\r\n"
              "Cannot locate X.) Date: 15/12/2025\r\n");
}

TEST_F(ConversionLogTest, TodayIsTheLocalDateAndALineOfYesterdayDoesNotCount) {
    ScopedLocaleValue shortDate(LOCALE_SSHORTDATE, "yyyy.MM.dd");
    SYSTEMTIME now;
    GetLocalTime(&now);
    char today[32];
    snprintf(today, sizeof(today), "%04u.%02u.%02u", now.wYear, now.wMonth, now.wDay);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
    // A file time counts units of 100 nanoseconds, so a day is 864,000,000,000 of them.
    // Subtracting there carries over month and year ends, as from 1 March to the last day of
    // February.
    ticks.QuadPart -= 24ULL * 3600 * 10000000;
    file = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME yesterday;
    FileTimeToSystemTime(&file, &yesterday);
    char before[32];
    snprintf(before, sizeof(before), "%04u.%02u.%02u", yesterday.wYear, yesterday.wMonth, yesterday.wDay);
    WriteTextFile(LogPath(), std::string("M Date: ") + before + "\r\n");
    WriteLogEntry(dir.Path(), "M");
    WriteLogEntry(dir.Path(), "M");
    EXPECT_EQ(ReadTextFile(LogPath()), std::string("M Date: ") + before + "\r\nM Date: " + today + "\r\n");
}

TEST_F(ConversionLogTest, ExistingLinesMatchOnlyWordForWordAndAreRewrittenWithCrLf) {
    ScopedLocaleValue shortDate(LOCALE_SSHORTDATE, "dd/MM/yyyy");
    // Each line misses a match by one detail: the letter case, a space at the end, a doubled
    // space. The line ends differ as well, and a lone CR counts as one.
    WriteTextFile(LogPath(), "m Date: 14/12/2025\nM Date: 14/12/2025 \nM  Date: 14/12/2025\r");
    WriteLogEntry(dir.Path(), "M", Day(2025, 12, 14));
    EXPECT_EQ(ReadTextFile(LogPath()),
              "m Date: 14/12/2025\r\nM Date: 14/12/2025 \r\nM  Date: 14/12/2025\r\nM Date: 14/12/2025\r\n");
    WriteLogEntry(dir.Path(), "M", Day(2025, 12, 14));
    EXPECT_EQ(ReadTextFile(LogPath()),
              "m Date: 14/12/2025\r\nM Date: 14/12/2025 \r\nM  Date: 14/12/2025\r\nM Date: 14/12/2025\r\n");
}

TEST_F(ConversionLogTest, EmptyFileAndEmptyMessage) {
    ScopedLocaleValue shortDate(LOCALE_SSHORTDATE, "dd/MM/yyyy");
    WriteTextFile(LogPath(), "");
    WriteLogEntry(dir.Path(), "", Day(2026, 1, 2));
    // An empty message still gets its line, which then starts with the space before "Date:", and
    // the empty file adds no blank line ahead of it.
    EXPECT_EQ(ReadTextFile(LogPath()), " Date: 02/01/2026\r\n");
}

TEST_F(ConversionLogTest, AWriteThatFailsKeepsTheLinesTheLogHad) {
    ScopedLocaleValue shortDate(LOCALE_SSHORTDATE, "dd/MM/yyyy");
    WriteTextFile(LogPath(), "A Date: 01/01/2026\r\nB Date: 01/01/2026\r\n");
    // The new content cannot be written beside the log.
    MakeDirectory(LogPath() + ".new");
    EXPECT_THROW(WriteLogEntry(dir.Path(), "C", Day(2026, 1, 2)), EInOutError);
    EXPECT_EQ(ReadTextFile(LogPath()), "A Date: 01/01/2026\r\nB Date: 01/01/2026\r\n");
}

TEST_F(ConversionLogTest, AFolderThatCannotBeWrittenRaisesAnError) {
    // The log's folder is not created on demand, and the failure reaches the caller.
    EXPECT_THROW(WriteLogEntry(dir / "missing\\", "M"), EInOutError);
}

}  // namespace
