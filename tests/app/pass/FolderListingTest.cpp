// The existence tests of a pass answered from each folder's one search: the
// same answers as the file system's own look-ups, and the calls a pass makes.
#include <windows.h>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "app/pass/FolderListing.h"
#include "platform/Files.h"

namespace {

// The folder has to end in a backslash, as the search pattern is appended to it. A search that
// fails gives an empty listing, which looks the same as a folder without entries.
FolderListing ListFolder(const std::string& folder) {
    FolderListing listing;
    WIN32_FIND_DATAW data;
    UniqueFind find = FindFirstEntry(folder + "*", data);
    if (find) {
        // The first entry is already in data when the search opens, so it is added before the next
        // one is asked for.
        do listing.Add(data);
        while (FindNextFileW(find.get(), &data));
    }
    return listing;
}

// The name in the system code page, or empty when it has no such name.
std::string Narrow(const wchar_t* name) {
    char buffer[MAX_PATH];
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, 0, name, -1, buffer, sizeof(buffer), nullptr, &lost);
    return length > 0 && !lost ? std::string(buffer) : std::string();
}

// The short alias the file system keeps for a name, or empty.
std::string ShortAlias(const std::string& path) {
    // The alias is empty where the file system keeps none, for example because the name already
    // fits the 8.3 form. The caller leaves its alias case out then.
    WIN32_FIND_DATAA data;
    UniqueFind find = FindFirstEntry(path, data);
    return find ? std::string(data.cAlternateFileName) : std::string();
}

// The expected answers are not written down: each is taken from the file system's own look-up at
// that moment. What the table fixes is whether the listing may answer without a call.
TEST(FolderListingTest, AnswersAsTheFileSystemDoesAndAsksItOnlyWhereTheListingCannotTell) {
    TempDir dir;
    const std::string f = dir.Path();
    // The two letters fold differently: u-umlaut and its capital are 0x20 apart, but y-diaeresis
    // is U+00FF and its capital U+0178. A comparison that just shifts letters by 0x20 would miss
    // the second.
    const std::string accented = Narrow(L"M\u00fcller \u00ff.kpl"), accentedUpper = Narrow(L"M\u00dcLLER \u0178.KPL");
    WriteTextFile(f + "Survey 12.kpl", "kappel");
    WriteTextFile(f + "A rather long survey name.vmk", "velmark");
    WriteTextFile(f + "hidden.kpl", "kappel");
    SetFileAttributesA((f + "hidden.kpl").c_str(), FILE_ATTRIBUTE_HIDDEN);
    MakeDirectory(f + "folder(Stakeout).htm");
    if (!accented.empty()) WriteTextFile(f + accented, "kappel");
    const std::string alias = ShortAlias(f + "A rather long survey name.vmk");

    struct Case {
        std::string Name;
        bool FromListing;  // answered without a call
    };
    // The cases marked false are names Windows does not take literally: it drops a trailing dot,
    // reads con as a device, a backslash as a path and a colon as a stream. Comparing them with
    // the listed names could give a wrong answer. SURVEY~9.KPL needs no call, because the search
    // returns the aliases along with the names.
    std::vector<Case> cases = {
        {"Survey 12.kpl", true},          {"SURVEY 12.KPL", true},     {"survey 12.kpl", true},
        {"Survey 12.vmk", true},          {"hidden.kpl", true},        {"folder(Stakeout).htm", true},
        {"FOLDER(STAKEOUT).HTM", true},   {"missing.kpl", true},       {"A RATHER LONG SURVEY NAME.VMK", true},
        {"Survey 12(Stakeout).", false},  {"Survey 12.kpl.", false},   {"SURVEY~9.KPL", true},
        {"con.kpl", false},               {"sub\\Survey 12.kpl", false}, {"Survey 12.kpl:stream", false},
    };
    if (!accented.empty() && !accentedUpper.empty()) cases.push_back({accentedUpper, true});
    if (!alias.empty()) cases.push_back({alias, true});

    FolderListing listing = ListFolder(f);
    for (const Case& c : cases) {
        // Counted afresh for each case. The plain FileExists on the other side of the comparison
        // is not given the counter, so its call does not show.
        TFileCalls calls;
        EXPECT_EQ(listing.FileExists(f, c.Name, &calls), FileExists(f + c.Name)) << c.Name;
        EXPECT_EQ(calls.Total(), c.FromListing ? 0u : 1u) << c.Name;
    }
}

TEST(FolderListingTest, ANameIsAnotherEntrysAliasOnlyWhereNoEntryHasItAsItsOwn) {
    // Entries built by hand keep the test independent of whether the file system makes aliases. 14
    // is the size of cAlternateFileName, terminator included.
    const auto entry = [](const wchar_t* name, const wchar_t* alias) {
        WIN32_FIND_DATAW data{};
        lstrcpynW(data.cFileName, name, MAX_PATH);
        lstrcpynW(data.cAlternateFileName, alias, 14);
        return data;
    };
    FolderListing listing;
    listing.Add(entry(L"\u0141\u00f3d\u017a survey 2.vmk", L"ODZSUR~1.VMK"));
    listing.Add(entry(L"ODZSUR~2.vmk", L""));
    listing.Add(entry(L"plain.vmk", L""));
    for (const char* name : {"ODZSUR~1.vmk", "odzsur~1.VMK"}) EXPECT_TRUE(listing.IsAnotherEntrysAlias(name)) << name;
    // The first is an entry's own name although it looks like an alias, the second belongs to no
    // entry, the third is a full name, and the last differs from the alias in its extension.
    for (const char* name : {"ODZSUR~2.vmk", "ODZSUR~3.vmk", "plain.vmk", "ODZSUR~1.kpl"})
        EXPECT_FALSE(listing.IsAnotherEntrysAlias(name)) << name;
}

TEST(FolderListingTest, ANameMadeSinceTheListingIsAskedOfTheFileSystem) {
    TempDir dir;
    const std::string f = dir.Path();
    WriteTextFile(f + "a.job", "job");
    FolderListing listing = ListFolder(f);
    WriteTextFile(f + "a.vmk", "velmark");
    TFileCalls calls;
    EXPECT_FALSE(listing.FileExists(f, "a.vmk", &calls)) << "the listing tells the folder as it was";
    // Given in capitals while the file is a.vmk: forgetting a name ignores case, as looking it up
    // does.
    listing.Forget("A.VMK");
    EXPECT_TRUE(listing.FileExists(f, "a.vmk", &calls));
    // The counter ran through both questions: the first was answered from the listing and added
    // nothing, the second made the one look-up.
    EXPECT_EQ(calls.Lookups, 1u);
}

// No converters are installed here, so a missing .kpl or .vmk stays missing and the counts show
// what a pass spends on finding that out.
class FolderProcessingCallsTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        styleSheets.Add("Stakeout.xsl", "htm");
        CreateForms();
        TrayForm->ProcessSubFolders = true;
    }

    static void JobWithOutputs(const std::string& base, bool kappel, bool velmark, bool report) {
        WriteTextFile(base + ".job", "job");
        if (kappel) WriteTextFile(base + ".kpl", "kappel");
        if (velmark) WriteTextFile(base + ".vmk", "velmark");
        if (report) WriteTextFile(base + "(Stakeout).htm", "report");
    }
};

// Made through the wide calls: a name the user's code page cannot spell.
void WriteWideFile(const std::string& folder, const std::wstring& name) {
    // Widens the folder byte by byte, which is right for an ASCII path; the name comes wide
    // already and keeps its letters.
    const std::wstring path = std::wstring(folder.begin(), folder.end()) + name;
    ASSERT_TRUE(static_cast<bool>(UniqueKernelHandle(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))));
}

TEST(FolderListingNamesTest, ANameOutsideTheCodePageIsNotTakenForItsLookAlike) {
    TempDir dir;
    const std::string f = dir.Path();
    // The 8-bit search gives "Riga.kpl" for "R\u012bga.kpl" where the code
    // page lacks the letter: "Riga.kpl" would seem to exist.
    WriteWideFile(f, L"R\u012bga.kpl");
    WriteWideFile(f, L"\u0141\u00f3d\u017a survey.vmk");
    FolderListing listing = ListFolder(f);
    // The last literal is split because the d behind \xF3 is a hexadecimal digit and would be read
    // into the escape.
    for (const char* name : {"Riga.kpl", "RIGA.KPL", "Lodz survey.vmk", "L\xF3" "dz survey.vmk"}) {
        TFileCalls calls;
        EXPECT_FALSE(listing.FileExists(f, name, &calls)) << name;
        EXPECT_EQ(calls.Total(), 0u) << name;
    }
}

TEST_F(FolderProcessingCallsTest, ASteadyStatePassListsEachFolderOnceAndMakesNoOtherCall) {
    TempDir root;
    const std::string f = root.Path();
    for (const char* folder : {"Sub", "Sub\\Deeper", "Empty"}) MakeDirectory(f + folder);
    for (const char* job : {"a", "B", "Sub\\c", "Sub\\Deeper\\d", "Sub\\Deeper\\e"}) JobWithOutputs(f + job, true, true, true);
    WriteTextFile(f + "export.vmk", "export");
    WriteTextFile(f + "export(Stakeout).htm", "report");

    TrayForm->FileCalls = {};
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    // One listing each for the root, Sub, Sub\Deeper and Empty; a folder without files costs its
    // search too.
    EXPECT_EQ(TrayForm->FileCalls.Listings, 4u);
    EXPECT_EQ(TrayForm->FileCalls.Lookups, 0u);
    EXPECT_EQ(TrayForm->FileCalls.Opens, 0u);
    // The generator runs as a process of its own, so an empty list of launches means something
    // once it is idle.
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
}

TEST_F(FolderProcessingCallsTest, APassWithMissingOutputsMakesOnlyTheCallsThoseOutputsNeed) {
    TempDir root;
    const std::string f = root.Path();
    MakeDirectory(f + "Sub");
    JobWithOutputs(f + "done", true, true, true);
    // Its input probed once before the conversion, which finds no converter.
    JobWithOutputs(f + "noKappel", false, true, true);
    // Nothing to convert it with: its input probed once, for its report.
    JobWithOutputs(f + "Sub\\noVelmark", true, false, false);
    // The Velmark export beside it probed once; the export loop finds the
    // report launched already.
    JobWithOutputs(f + "Sub\\noReport", true, true, false);

    TrayForm->FileCalls = {};
    TrayForm->ProcessFolder(f, "Stakeout", true, true);
    EXPECT_EQ(TrayForm->FileCalls.Listings, 2u);
    // Each report looked up once more right before its launch.
    EXPECT_EQ(TrayForm->FileCalls.Lookups, 2u);
    EXPECT_EQ(TrayForm->FileCalls.Opens, 3u);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_EQ(generator.Launches().size(), 2u);
}

}  // namespace

namespace {

// Made through the system's long-path form, which the 8-bit calls do not take.
std::wstring LongPathForm(const std::string& path) { return L"\\\\?\\" + std::wstring(path.begin(), path.end()); }

bool WriteLongPathFile(const std::string& path) {
    return static_cast<bool>(UniqueKernelHandle(CreateFileW(LongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

TEST_F(FolderProcessingCallsTest, WhatTheListingHoldsCountsAlsoWhereAPathIsTooLongForTheLookUp) {
    TempDir root;
    const std::string f = root.Path();
    // Folder and base together make exactly MAX_PATH, 260 characters, before any ending is added:
    // a folder path of 40 gives a base of 220 and a .job path of 264.
    const std::string base = std::string(MAX_PATH - f.size(), 'j');
    // A single name may have 255 characters, and the longest ending takes 14 of them, so the base
    // may have 241 and the folder path needs at least 19.
    ASSERT_LE(base.size() + std::string("(Stakeout).htm").size(), 255u) << "a name the file system takes";
    std::vector<std::string> files;
    for (const char* ending : {".job", ".kpl", ".vmk", "(Stakeout).htm"}) {
        files.push_back(f + base + ending);
        ASSERT_GE(files.back().size(), static_cast<size_t>(MAX_PATH));
        ASSERT_TRUE(WriteLongPathFile(files.back())) << ending;
    }
    for (int pass = 0; pass < 2; ++pass) {
        TrayForm->FileCalls = {};
        TrayForm->ProcessFolder(f, "Stakeout", true, true);
        // An ordinary look-up fails on paths of this length unless the process has opted in to
        // long ones. An output looked up that way would seem missing although the listing holds
        // it.
        EXPECT_EQ(TrayForm->FileCalls.Lookups, 0u) << pass;
        EXPECT_EQ(TrayForm->FileCalls.Opens, 0u) << pass;
    }
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
    // Removed through the same long form they were made with, as the ordinary path is too long for
    // the 8-bit delete.
    for (const std::string& file : files) DeleteFileW(LongPathForm(file).c_str());
}

}  // namespace
