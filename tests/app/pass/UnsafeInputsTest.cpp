// Trees and names that a user's file server or a Unix share can hold: linked
// folders that lead back up the tree, file names no Windows name may hold or
// outside the user's code page, and style sheet names that point elsewhere.
#include <windows.h>
#include <algorithm>
#include <string_view>
#include "../JobTestSupport.h"
#include "../UnixSide.h"
#include "app/tray/ConvertControl.h"
#include "app/pass/FoundNames.h"
#include "config/Settings.h"
#include "platform/Files.h"

namespace {

class UnsafeInputsTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
    }
    // The inputs and reports of the recorded launches, each part checked.
    std::vector<std::pair<std::string, std::string>> LaunchedReports() const {
        std::vector<std::pair<std::string, std::string>> reports;
        for (const auto& launch : generator.Launches()) {
            EXPECT_EQ(launch.ArgumentCount, 4) << launch.CommandLine;
            const std::vector<std::string> parts = QuotedParts(ParametersOf(launch.CommandLine));
            EXPECT_EQ(parts.size(), 3u) << launch.CommandLine;
            if (parts.size() == 3) reports.emplace_back(parts[2], parts[0]);
        }
        std::sort(reports.begin(), reports.end());
        return reports;
    }
    TempDir libraries;
};

TEST_F(UnsafeInputsTest, LinkedFoldersAreNotWalkedIntoSoALoopEnds) {
    CreateForms();
    TempDir root;
    const std::string f = root.Path();
    MakeDirectory(f + "Sub");
    WriteTextFile(f + "top.job", "job");
    WriteTextFile(f + "Sub\\sub.job", "job");
    // Two links to the folder itself, one from below back up to it, and one
    // to a sibling: each would be walked again and again, or twice.
    ASSERT_TRUE(MakeUnixSymlink(".", f + "self1"));
    ASSERT_TRUE(MakeUnixSymlink(".", f + "self2"));
    ASSERT_TRUE(MakeUnixSymlink("..", f + "Sub\\back"));
    ASSERT_TRUE(MakeUnixSymlink("Sub", f + "Linked"));
    ASSERT_NE(GetFileAttributesA((f + "Linked").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    std::vector<std::string> list;
    TrayForm->CollectSubFolders(f, list);
    EXPECT_EQ(list, std::vector<std::string>{f + "Sub\\"});

    TrayForm->ProcessSubFolders = true;
    TrayForm->ProcessFolder(f, "Stakeout", false, false);
    EXPECT_FALSE(TrayForm->Busy);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), (std::vector<std::pair<std::string, std::string>>{
                                     {f + "Sub\\sub(Stakeout).htm", f + "Sub\\sub.job"},
                                     {f + "top(Stakeout).htm", f + "top.job"}}));

    // A watched folder that is itself a link is watched as any other.
    DeleteFileA((generator.Folder() + "launches.txt").c_str());
    DeleteFileA((f + "Sub\\sub(Stakeout).htm").c_str());
    TrayForm->ProcessFolder(f + "Linked", "Stakeout", false, false);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(LaunchedReports(), (std::vector<std::pair<std::string, std::string>>{
                                     {f + "Linked\\sub(Stakeout).htm", f + "Linked\\sub.job"}}));
}

TEST_F(UnsafeInputsTest, NamesNoWindowsNameMayHoldAreTakenByTheirShortAliasAndDoneOnce) {
    InstallFixtureConverters(libraries);
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    const std::string job = "inspect.pelqor=1,1200\n";
    // Made on the Unix side: no Windows program can name a file so.
    for (const char* name : {"a?b.job", "pipe|x.job", "star*.vmk", "less<more>.job", "say \"hi\".job", "co:lon.job"})
        ASSERT_TRUE(MakeUnixFile(f, name, job)) << name;
    WriteTextFile(f + "plain.job", job);

    // Every entry of the folder by the name it is to be taken by.
    std::vector<std::string> expectedJobs;
    WIN32_FIND_DATAW data{};
    UniqueFind search = FindFirstEntry(f + "*", data);
    ASSERT_TRUE(search);
    int unusable = 0, skipped = 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name;
        if (!IsUsableFoundName(data.cFileName)) ++unusable;
        if (TakeFoundName(data, CP_ACP, name) == FoundName::Taken)
            expectedJobs.push_back(name);
        else
            ++skipped;
    } while (FindNextFileW(search.get(), &data));
    EXPECT_EQ(expectedJobs.size() + skipped, 7u);
    EXPECT_EQ(unusable, 6);
    // Wine's alias for "co:lon.job" keeps the colon: that file is skipped.
    EXPECT_EQ(skipped, 1);
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    const auto reports = LaunchedReports();
    EXPECT_EQ(reports.size(), expectedJobs.size());
    for (const auto& [report, input] : reports) {
        for (const std::string& part : {report, input})
            EXPECT_EQ(part.find_first_of("\"*?<>|", 0), std::string::npos) << part;
        EXPECT_EQ(report.find(':', 2), std::string::npos) << report;
        EXPECT_TRUE(FileExists(report)) << report;
    }
    for (const auto& name : expectedJobs) {
        if (lstrcmpiA(name.substr(name.size() - 4).c_str(), ".job") != 0) continue;
        EXPECT_TRUE(FileExists(f + ChangeFileExt(name, ".kpl"))) << name;
        EXPECT_TRUE(FileExists(f + ChangeFileExt(name, ".vmk"))) << name;
    }

    // Made once: the next pass finds every output and starts nothing.
    const size_t launched = generator.Launches().size();
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), launched);
}

TEST(FoundNamesTest, ANameIsTakenAsItIsOrByItsAliasOrNotAtAll) {
    const struct {
        const wchar_t* name;
        const wchar_t* alias;
        UINT codePage;
        FoundName result;
        const char* taken;
    } cases[] = {
        {L"Survey 12.job", L"SURVEY~1.JOB", 1252, FoundName::Taken, "Survey 12.job"},
        {L".hidden.job", L"HIDDEN~1.JOB", 1252, FoundName::Taken, ".hidden.job"},
        {L"Stra\u00dfe.job", L"", 1252, FoundName::Taken, "Stra\xDF" "e.job"},
        {L"a?b.job", L"A_B~~TBX.JOB", 1252, FoundName::Taken, "A_B~~TBX.JOB"},
        {L"??.job", L"", 1252, FoundName::Unusable, ""},
        {L"\u00ce\u00b1\u00ce\u00b2.job", L"", 1252, FoundName::Taken, "\xCE\xB1\xCE\xB2.job"},
        // Outside the code page: by the alias, or left out to be told.
        {L"\u0141\u00f3d\u017a survey.job", L"DSURVE~1.JOB", 1252, FoundName::Taken, "DSURVE~1.JOB"},
        {L"\u0141\u00f3d\u017a survey.job", L"", 1252, FoundName::OutsideCodePage, ""},
        {L"Gda\u0144sk 2.job", L"", 1252, FoundName::OutsideCodePage, ""},
        {L"Gda\u0144sk 2.job", L"", 1250, FoundName::Taken, "Gda\xF1sk 2.job"},
        {L"x|y.job", L"X_Y~1.JOB", 1252, FoundName::Taken, "X_Y~1.JOB"},
        {L"a\"b.job", L"A_B~1.JOB", 1252, FoundName::Taken, "A_B~1.JOB"},
        {L"a<b>.vmk", L"", 1252, FoundName::Unusable, ""},
        {L"a*b.job", L"A*B~1.JOB", 1252, FoundName::Unusable, ""},
        {L"a:b.job", L"", 1252, FoundName::Unusable, ""},
        {L"tab\there.job", L"", 1252, FoundName::Unusable, ""},
        // Double-byte: the second byte of these is a "\" and a "|"; the name
        // is sound all the same.
        {L"\u30bd\u30dd.job", L"", 932, FoundName::Taken, "\x83\x5C\x83\x7C.job"},
        {L"\u5341\\x.job", L"", 932, FoundName::Unusable, ""},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW data{};
        lstrcpynW(data.cFileName, c.name, MAX_PATH);
        lstrcpynW(data.cAlternateFileName, c.alias, 14);
        std::string taken = "untouched";
        EXPECT_EQ(TakeFoundName(data, c.codePage, taken), c.result) << c.taken << " " << c.codePage;
        if (c.result == FoundName::Taken) {
            EXPECT_EQ(taken, c.taken);
        }
    }
}

TEST(FoundNamesTest, ANameIsSpeltInACodePageOnlyCharacterForCharacter) {
    const struct {
        const wchar_t* name;
        UINT codePage;
        bool exact;
        const char* spelt;
    } cases[] = {
        {L"Survey 12.job", 1252, true, "Survey 12.job"},
        {L"M\u00fcller.job", 1252, true, "M\xFCller.job"},
        // Each has a look-alike in the code page, which would name another file.
        {L"\u0141\u00f3d\u017a survey.job", 1252, false, ""},
        {L"Gda\u0144sk 2.job", 1252, false, ""},
        {L"R\u012bga.kpl", 1252, false, ""},
        {L"\u00bd.job", 1252, true, "\xBD.job"},
        {L"\u2153.job", 1252, false, ""},
        {L"\u30bd.job", 932, true, "\x83\x5C.job"},
        {L"\u30dd.job", 932, true, "\x83\x7C.job"},
        {L"M\u00fcller.job", 932, false, ""},
        {L"\u0141\u00f3d\u017a.job", 932, false, ""},
        {L"\u0141\u00f3d\u017a.job", CP_UTF8, true, "\xC5\x81\xC3\xB3" "d\xC5\xBA.job"},
        {L"\xD800.job", CP_UTF8, false, ""},
    };
    for (const auto& c : cases) {
        std::string spelt = "untouched";
        EXPECT_EQ(SpellExactly(c.name, c.codePage, spelt), c.exact) << c.spelt << " " << c.codePage;
        if (c.exact) {
            EXPECT_EQ(spelt, c.spelt) << c.codePage;
        }
    }
    // Told to the user as near as the code page can spell it.
    const std::string nearest = SpellAsNearAsCan(L"\u0141\u00f3d\u017a survey.job", 1252);
    EXPECT_EQ(nearest.size(), 15u) << nearest;
    EXPECT_EQ(nearest.substr(1, 2), "\xF3" "d") << nearest;
    EXPECT_EQ(nearest.substr(4), " survey.job") << nearest;
}

TEST_F(UnsafeInputsTest, AJobFileNamedOutsideTheCodePageIsConvertedByItsShortNameOrToldOnceInTheLog) {
    InstallFixtureConverters(libraries);
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    const std::wstring wideFolder(f.begin(), f.end());
    const std::wstring name = L"\u0141\u00f3d\u017a survey.job";
    std::string spelt;
    if (SpellExactly(name, CP_ACP, spelt)) GTEST_SKIP() << "the code page " << GetACP() << " spells the name";
    {
        const UniqueKernelHandle file(CreateFileW((wideFolder + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(static_cast<bool>(file));
        const std::string job = "inspect.pelqor=1,1200\n";
        DWORD written = 0;
        WriteFile(file.get(), job.data(), static_cast<DWORD>(job.size()), &written, nullptr);
    }
    // Its 8-bit look-alike must not count as its output either.
    WIN32_FIND_DATAW data{};
    ASSERT_TRUE(static_cast<bool>(UniqueFind(FindFirstFileW((wideFolder + name).c_str(), &data))));
    std::string alias;
    const bool hasAlias = SpellExactly(data.cAlternateFileName, CP_ACP, alias) && !alias.empty();

    for (int pass = 0; pass < 2; ++pass) TrayForm->ProcessFolder(f, "<None>", true, false);
    EXPECT_TRUE(messages->Shown.empty());
    const std::string log = f + "Halvorn.log";
    if (hasAlias) {
        EXPECT_TRUE(FileExists(f + ChangeFileExt(alias, ".kpl"))) << alias;
        EXPECT_FALSE(FileExists(log));
    } else {
        const std::vector<std::string> lines = LoadLines(log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(SpellAsNearAsCan(name, CP_ACP)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("code page"), std::string::npos) << lines[0];
    }
    // Nothing was made under the look-alike's name.
    EXPECT_TRUE(FindFiles(f + "*.kpl", faAnyFile).size() == (hasAlias ? 1u : 0u));
}

// The short name Wine gives a long one: its first four characters (those a
// short name cannot hold as "_"), "~", three characters of a hash of the
// whole name, and the first three of the extension, all in capitals. Only a
// guide for finding a name whose short name is a given one: the test checks
// the file system's own answer.
std::wstring WineShortName(const std::wstring& name) {
    const auto lower = [](wchar_t c) {
        CharLowerBuffW(&c, 1);
        return c;
    };
    const auto invalid = [](wchar_t c) { return c > 0x7f || std::wstring_view(L"*?<>|\"+=,;[] ~.").find(c) != std::wstring_view::npos; };
    unsigned short hash = 0xbeef;
    for (size_t i = 0; i + 1 < name.size(); ++i)
        hash = static_cast<unsigned short>((hash << 3) ^ (hash >> 5) ^ lower(name[i]) ^ (lower(name[i + 1]) << 8));
    hash = static_cast<unsigned short>((hash << 3) ^ (hash >> 5) ^ lower(name.back()));
    size_t extension = std::wstring::npos;
    for (size_t i = 1; i + 1 < name.size(); ++i)
        if (name[i] == L'.') extension = i;
    std::wstring shortName;
    for (size_t i = 0; i < 4 && i < name.size() && i != extension; ++i) shortName += invalid(name[i]) ? L'_' : name[i];
    while (shortName.size() < 5) shortName += L'~';
    constexpr wchar_t kHashCharacters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    for (int shift : {10, 5, 0}) shortName += kHashCharacters[(hash >> shift) & 0x1f];
    if (extension != std::wstring::npos) {
        shortName += L'.';
        for (size_t i = extension + 1; i < name.size() && i < extension + 4; ++i)
            shortName += invalid(name[i]) ? L'_' : name[i];
    }
    CharUpperBuffW(shortName.data(), static_cast<DWORD>(shortName.size()));
    return shortName;
}

TEST_F(UnsafeInputsTest, AJobTakenByItsShortNameIsNeverPairedWithAnotherFileThatHasItsOutputsShortName) {
    InstallFixtureConverters(libraries);
    CreateForms();
    TempDir jobs;
    const std::string f = jobs.Path();
    const std::wstring folder(f.begin(), f.end());
    const std::wstring jobName = L"\u0141\u00f3d\u017a survey.job";
    std::string spelt;
    if (SpellExactly(jobName, CP_ACP, spelt)) GTEST_SKIP() << "the code page " << GetACP() << " spells the name";
    const auto make = [&](const std::wstring& name, const std::string& content) {
        const UniqueKernelHandle file(
            CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    };
    const auto shortNameOf = [&](const std::wstring& name) {
        WIN32_FIND_DATAW data{};
        const UniqueFind found(FindFirstFileW((folder + name).c_str(), &data));
        return std::wstring(data.cAlternateFileName);
    };
    make(jobName, "inspect.pelqor=1,1200\n");
    const std::wstring jobShort = shortNameOf(jobName);
    if (jobShort.size() < 5 || jobShort.find(L'.') == std::wstring::npos) GTEST_SKIP() << "no short name";
    // An export of another job whose short name is that of this job's
    // Velmark file.
    const std::wstring wanted = jobShort.substr(0, jobShort.rfind(L'.')) + L".VMK";
    std::wstring other;
    for (int n = 2; n < 1000000 && other.empty(); ++n) {
        const std::wstring candidate = L"\u0141\u00f3d\u017a survey " + std::to_wstring(n) + L".vmk";
        if (WineShortName(candidate) == wanted) other = candidate;
    }
    ASSERT_FALSE(other.empty());
    make(other, "the other job's export");
    if (shortNameOf(other) != wanted) GTEST_SKIP() << "the file system makes its short names otherwise";

    StoreEntry("Folder1", f, "Stakeout", true, true);
    for (int pass = 0; pass < 2; ++pass) Pass();
    // Nothing is made for the job, and the other file stays as it is.
    EXPECT_TRUE(FindFiles(f + "*.kpl", faAnyFile).empty());
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    const std::string otherShort(wanted.begin(), wanted.end());
    EXPECT_EQ(ReadTextFile(f + otherShort), "the other job's export");
    EXPECT_TRUE(messages->Shown.empty());
    // Told once, in the folder's log.
    const std::vector<std::string> lines = LoadLines(f + "Halvorn.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Cannot convert the job file " + SpellAsNearAsCan(jobName, CP_ACP)), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(ChangeFileExt(std::string(jobShort.begin(), jobShort.end()), ".vmk")), std::string::npos)
        << lines[0];
}

TEST_F(UnsafeInputsTest, AStyleSheetNameWithASeparatorOrTwoDotsIsNoStyleSheet) {
    for (const char* name : {"..\\Stakeout", "../Stakeout", "Sub\\Stakeout", "Sub/Stakeout", "..", "a..b"})
        EXPECT_FALSE(IsStyleSheetChosen(name)) << name;
    for (const char* name : {"Stakeout", "Stake.out", "Survey (metric)"}) EXPECT_TRUE(IsStyleSheetChosen(name)) << name;

    CreateForms();
    TempDir base;
    MakeDirectory(base / "Jobs");
    const std::string f = base / "Jobs\\";
    WriteTextFile(f + "a.job", "job");
    // A style sheet where the name leads: beside the style sheet folder.
    styleSheets.Add("..\\Outside.xsl", "htm");
    for (const char* name : {"..\\Outside", "../Outside", ".."}) {
        EXPECT_NO_THROW(TrayForm->ProcessFolder(f, name, false, false)) << name;
        EXPECT_FALSE(TrayForm->Busy) << name;
    }
    DeleteFileA((styleSheets.Path() + "..\\Outside.xsl").c_str());
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
    EXPECT_EQ(FindFiles(f + "*(*", faAnyFile).size(), 0u);
}

}  // namespace
