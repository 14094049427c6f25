// What the tray icon tells: its tip and its look for each state of the
// program, a folder that goes away and comes back, and the three icons.
#include <windows.h>
#include "../JobTestSupport.h"
#include "../RunningProgram.h"
#include "app/tray/ConvertControl.h"
#include "app/tray/TrayIcons.h"
#include "app/tray/TrayStatus.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";
// Each expected tip in these tests starts with this text. Its 10 characters count towards the
// length of the tip.
const std::wstring kHead = L"Halvorn \u2014 ";

SYSTEMTIME At(WORD hour, WORD minute) {
    SYSTEMTIME at{};
    at.wYear = 2026;
    at.wMonth = 3;
    at.wDay = 9;
    at.wHour = hour;
    at.wMinute = minute;
    return at;
}

// Turns text into UTF-8, so that a failed comparison prints readably and narrow paths can be
// appended. The length -1 makes the system count the closing null too: "ab" gives size 3, and the
// last line cuts the string back to 2. A failed conversion gives an empty string.
std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

TEST(TrayStatusTest, EachStateHasItsTipAndLook) {
    // The expected time is made by the same function as the user's time format requires, so the
    // cases do not depend on how this system writes 10:42.
    const std::wstring time = UserTimeOfDay(At(10, 42));
    ASSERT_FALSE(time.empty());
    // This path has 158 characters and must be shortened, while the count after it stays. The
    // expected tip has 10 characters of head, 29 up to the path, 3 for the drive, 73 x, the
    // ellipsis and 11 for " and 1 more": 127 together, which with the closing null fills the 128
    // of szTip.
    const std::string longPath = "S:\\" + std::string(150, 'x') + "\\Jobs";
    struct Case {
        const char* name;
        std::function<void(TTrayStatus&)> steps;
        std::wstring tip;
        TrayLook look;
    } cases[] = {
        {"before the first check", [](TTrayStatus&) {}, kHead + L"watching 4 folders every 60 s", TrayLook::Plain},
        {"one folder", [](TTrayStatus& s) { s.Watching(1, 5); }, kHead + L"watching 1 folder every 5 s",
         TrayLook::Plain},
        {"files made", [](TTrayStatus& s) { s.CheckEnded(At(10, 42), 3, 0, {}); },
         kHead + L"watching 4 folders every 60 s\nlast check " + time + L": 3 files made", TrayLook::Plain},
        {"nothing new", [](TTrayStatus& s) { s.CheckEnded(At(10, 42), 0, 0, {}); },
         kHead + L"watching 4 folders every 60 s\nlast check " + time + L": nothing new", TrayLook::Plain},
        {"files and reports", [](TTrayStatus& s) { s.CheckEnded(At(10, 42), 1, 2, {}); },
         kHead + L"watching 4 folders every 60 s\nlast check " + time + L": 1 file made, 2 reports started",
         TrayLook::Plain},
        {"paused", [](TTrayStatus& s) { s.SetPaused(true); }, kHead + L"paused", TrayLook::Paused},
        {"an interval that holds the watching", [](TTrayStatus& s) { s.Watching(4, 0); },
         kHead + L"not watching: the interval is not a positive number", TrayLook::Attention},
        {"paused over a folder that cannot be reached",
         [](TTrayStatus& s) {
             // The unreachable folder alone would ask for attention. Pausing comes afterwards and
             // takes precedence in both the tip and the look.
             s.CheckEnded(At(10, 42), 0, 0, {"S:\\Survey\\Jobs"});
             s.SetPaused(true);
         },
         kHead + L"paused", TrayLook::Paused},
        {"one folder cannot be reached", [](TTrayStatus& s) { s.CheckEnded(At(10, 42), 2, 0, {"S:\\Survey\\Jobs"}); },
         kHead + L"1 folder cannot be reached: S:\\Survey\\Jobs", TrayLook::Attention},
        {"three cannot be reached",
         [](TTrayStatus& s) { s.CheckEnded(At(10, 42), 0, 0, {"S:\\Survey\\Jobs", "Q:\\Levels", "\\\\nas\\gone"}); },
         kHead + L"3 folders cannot be reached: S:\\Survey\\Jobs and 2 more", TrayLook::Attention},
        {"a path longer than the tip keeps the count",
         [&](TTrayStatus& s) { s.CheckEnded(At(10, 42), 0, 0, {longPath, "Q:\\Levels"}); },
         kHead + L"2 folders cannot be reached: S:\\" + std::wstring(73, L'x') + L"\u2026 and 1 more",
         TrayLook::Attention},
        {"a check that stopped",
         [](TTrayStatus& s) { s.CheckStopped("The registry value \"Directory\"\r\nhas the wrong data type"); },
         kHead + L"the last check stopped: The registry value \"Directory\" has the wrong data type",
         TrayLook::Attention},
        {"a long error is cut after a word",
         [](TTrayStatus& s) { s.CheckStopped(std::string(90, 'a') + " bbbbbbbbbbbbbbbbbbbb cccccccccccc"); },
         kHead + L"the last check stopped: " + std::wstring(90, L'a') + L"\u2026", TrayLook::Attention},
        {"recovered", [](TTrayStatus& s) {
             // Two troubles follow each other: a check that ends replaces the error of the stopped
             // one, and a check without unreachable folders then clears the folder. Nothing of
             // either may remain in the tip.
             s.CheckStopped("Out of memory");
             s.CheckEnded(At(10, 42), 0, 0, {"S:\\Jobs"});
             s.CheckEnded(At(10, 42), 1, 0, {});
         },
         kHead + L"watching 4 folders every 60 s\nlast check " + time + L": 1 file made", TrayLook::Plain},
    };
    for (const auto& c : cases) {
        TTrayStatus status;
        // Each case starts from a new status with 4 folders and 60 s, which is where those numbers
        // in the expected tips come from; a case may replace them by calling Watching again.
        status.Watching(4, 60);
        c.steps(status);
        // In the long error case, head and introduction take 34 of the 127 characters and leave
        // 93. The 90 a fit, but the next word does not, so the text ends after the a with an
        // ellipsis instead of in the middle of the b.
        EXPECT_EQ(Narrow(status.Tip()), Narrow(c.tip)) << c.name;
        EXPECT_LE(status.Tip().size(), kLongestTrayTip) << c.name;
        EXPECT_EQ(status.Look(), c.look) << c.name;
    }
}

// Where the system code page has double-byte characters (Japanese, Chinese,
// Korean Windows), an error's first words are cut between characters: a cut
// between a character's two bytes would end the tip in a stray sign. The test
// bed's code page has single bytes only, so the code page is given.
TEST(TrayStatusTest, AnErrorsFirstWordsAreCutBetweenCharactersInADoubleByteCodePage) {
    constexpr UINT kJapanese = 932;
    if (!IsValidCodePage(kJapanese)) GTEST_SKIP() << "code page 932 is not installed";
    // "x" and then Katakana, two bytes each: a cut by bytes at the tip's
    // length falls inside one.
    std::string message = "x";
    // Each round adds three characters in six bytes. Second bytes such as 0x47 and 0x5B are also
    // ordinary ASCII signs, so a byte seen alone does not tell where a character begins.
    for (int i = 0; i < 100; ++i) message += "\x83\x47\x83\x89\x81\x5B";
    std::wstring whole = L"x";
    for (int i = 0; i < 100; ++i) whole += L"\u30A8\u30E9\u30FC";
    for (size_t longest : {size_t{127}, size_t{126}, size_t{20}}) {
        // One character more than the given length is expected: 21 for 20, which is the x and 20
        // Katakana out of 41 bytes. The extra one lets a caller tell a message that is too long
        // from one that just fits.
        const std::wstring words = FirstWords(message, longest, kJapanese);
        EXPECT_EQ(words, whole.substr(0, longest + 1)) << longest;
    }
    // Blanks between words run together, whatever the code page.
    EXPECT_EQ(FirstWords("\x83\x47 \r\n\t\x83\x89  ", 127, kJapanese), L"\u30A8 \u30E9");
}

TEST(TrayStatusTest, TheThreeIconsAreDrawnAtTheSystemsSmallIconSizeFromTheProgramIcon) {
    // The module is the running test program itself, so the icon is taken from the resources of
    // that program.
    const TTrayIcons icons(GetModuleHandleA(nullptr), "MAINICON");
    TIconPixels plain, paused, attention;
    ASSERT_TRUE(ReadIconPixels(icons.Icon(TrayLook::Plain), plain));
    ASSERT_TRUE(ReadIconPixels(icons.Icon(TrayLook::Paused), paused));
    ASSERT_TRUE(ReadIconPixels(icons.Icon(TrayLook::Attention), attention));
    const int size = GetSystemMetrics(SM_CXSMICON);
    for (const TIconPixels* icon : {&plain, &paused, &attention}) {
        EXPECT_EQ(icon->Width, size);
        EXPECT_EQ(icon->Height, GetSystemMetrics(SM_CYSMICON));
    }
    EXPECT_NE(icons.Icon(TrayLook::Paused), icons.Icon(TrayLook::Plain));
    EXPECT_NE(icons.Icon(TrayLook::Attention), icons.Icon(TrayLook::Plain));

    // A single pixel cannot show that an icon is coloured or carries a mark, so these are counted
    // over the whole image and judged after the loop.
    size_t coloured = 0, shown = 0, marked = 0, changedElsewhere = 0;
    for (size_t i = 0; i < plain.Argb.size(); ++i) {
        const uint32_t p = plain.Argb[i], g = paused.Argb[i], a = attention.Argb[i];
        // The pixels lie row after row: with a width of 16, index 35 is x 3 in row y 2. The lower
        // right quarter is found from these two numbers.
        const int x = static_cast<int>(i) % size, y = static_cast<int>(i) / size;
        if (p >> 24) ++shown;
        // Red and blue are equal in every grey, so a difference between them proves a colour.
        if ((p >> 16 & 0xFF) != (p & 0xFF)) ++coloured;
        // Paused: grey wherever anything shows, fainter, and nothing new shown.
        if (g >> 24) {
            EXPECT_EQ(g >> 16 & 0xFF, g >> 8 & 0xFF) << x << "," << y;
            EXPECT_EQ(g >> 8 & 0xFF, g & 0xFF) << x << "," << y;
        }
        // The top byte is the opacity. As it may not exceed that of the plain icon, a pixel that
        // is fully transparent there must stay so when paused.
        EXPECT_LE(g >> 24, p >> 24) << x << "," << y;
        // Attention: the plain icon but for a red mark in the lower right.
        const bool inCorner = x >= size / 2 && y >= size / 2;
        // Counts only the exact, fully opaque red of the mark; pixels blended at its edge are left
        // out.
        if (a == 0xFFE03020u) ++marked;
        if (!inCorner && a != p) ++changedElsewhere;
    }
    EXPECT_GT(shown, plain.Argb.size() / 2);
    EXPECT_GT(coloured, 0u) << "the plain icon is the coloured program icon";
    // The least size of the mark grows with the icon, at a twentieth of its area: 12 of 256 pixels
    // at 16 by 16, 51 of 1024 at 32 by 32.
    EXPECT_GE(marked, static_cast<size_t>(size * size / 20));
    EXPECT_EQ(changedElsewhere, 0u);
}

class TrayStatusProgramTest : public JobTest {
protected:
    void SetUp() override {
        // The base class prepares the test first; the converters and settings stored below build
        // on that.
        JobTest::SetUp();
        InstallFixtureConverters(libraries);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
    }
    // Tip and icon are read from the structure the form hands to the shell, not from the status
    // object, so these tests also cover the step from a state to what is shown.
    static std::wstring Tip() { return TrayForm->IconData.szTip; }
    static HICON ShownIcon() { return TrayForm->IconData.hIcon; }
    // Gives the form's own icon for a look. The tests compare handles, which works because the
    // form shows these very icons and no copies.
    static HICON IconOf(TrayLook look) { return TrayForm->TrayIcons->Icon(look); }
    // The tip after a check at a time between these two.
    static bool CheckedTip(const std::wstring& tip, const std::wstring& watching, const SYSTEMTIME& before,
                           const SYSTEMTIME& after, const std::wstring& made) {
        // The minute can change while a check runs. With a start at 10:41:59 and an end at
        // 10:42:01 the tip may name either minute, so both are accepted.
        for (const SYSTEMTIME& at : {before, after})
            if (tip == kHead + watching + L"\nlast check " + UserTimeOfDay(at) + L": " + made) return true;
        return false;
    }
    // A member, so that the folder lasts for the whole test and a test can install the converters
    // from it a second time.
    TempDir libraries;
};

TEST_F(TrayStatusProgramTest, TheTipAndIconFollowTheStateWhileAFolderGoesAwayAndComesBack) {
    TempDir root, other;
    const std::string watched = root / "Jobs", away = root / "Jobs moved";
    MakeDirectory(watched);
    WriteTextFile(watched + "\\a.job", "inspect.pelqor=1,1200\n");
    WriteTextFile(other / "b.job", "inspect.pelqor=1,1200\n");
    StoreEntry("Folder1", watched, "<None>", true, false);
    StoreEntry("Folder2", other.Path(), "<None>", true, false);
    CreateForms();
    ASSERT_TRUE(OwnsTrayIcon(TrayForm->Handle()));
    EXPECT_EQ(Narrow(Tip()), Narrow(kHead + L"watching 2 folders every 1 s"));
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Plain));

    // Running: both folders converted.
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    Pass();
    GetLocalTime(&after);
    EXPECT_TRUE(FileExists(watched + "\\a.kpl"));
    EXPECT_TRUE(CheckedTip(Tip(), L"watching 2 folders every 1 s", before, after, L"2 files made")) << Narrow(Tip());
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Plain));

    // Paused, and back.
    const std::wstring running = Tip();
    // A click toggles the mark, so it is cleared first to make the first click pause and the
    // second one resume. Setting it directly afterwards leaves the tip alone, as the next check
    // shows.
    TrayForm->Pause1->SetChecked(false);
    TrayForm->Pause1->Click();
    EXPECT_EQ(Narrow(Tip()), Narrow(kHead + L"paused"));
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Paused));
    TrayForm->Pause1->Click();
    TrayForm->Pause1->SetChecked(true);
    EXPECT_EQ(Tip(), running);
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Plain));

    // The folder goes away: no box, the other folder is still converted.
    ASSERT_TRUE(MoveFileA(watched.c_str(), away.c_str()));
    WriteTextFile(other / "c.job", "inspect.pelqor=1,1200\n");
    const unsigned listingsBefore = TrayForm->FileCalls.Listings;
    Pass();
    // The text after the check is evaluated only when the check fails. Then the list has an entry,
    // so front() is not called on an empty one.
    EXPECT_TRUE(messages->Shown.empty()) << messages->Texts().front();
    EXPECT_TRUE(FileExists(other / "c.kpl"));
    EXPECT_EQ(Narrow(Tip()), Narrow(kHead + L"1 folder cannot be reached: ") + watched);
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Attention));
    // One search of the missing folder and one of the other, as every pass.
    EXPECT_EQ(TrayForm->FileCalls.Listings - listingsBefore, 2u);
    // A second pass over the same missing folder must stay as quiet as the first and keep the
    // attention icon.
    Pass();
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Attention));

    // It comes back with a new job file: converted, and the icon is plain again.
    ASSERT_TRUE(MoveFileA(away.c_str(), watched.c_str()));
    // Only this job is new. The folder was renamed together with a.job and its a.kpl, so a.job is
    // not converted again and the tip says 1 file.
    WriteTextFile(watched + "\\d.job", "inspect.pelqor=1,1200\n");
    GetLocalTime(&before);
    Pass();
    GetLocalTime(&after);
    EXPECT_TRUE(FileExists(watched + "\\d.kpl"));
    EXPECT_TRUE(CheckedTip(Tip(), L"watching 2 folders every 1 s", before, after, L"1 file made")) << Narrow(Tip());
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Plain));
    EXPECT_TRUE(OwnsTrayIcon(TrayForm->Handle()));
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(TrayStatusProgramTest, ACheckStoppedByAnErrorIsToldUntilACheckEndsAgain) {
    TempDir jobs;
    StoreEntry("Folder1", jobs.Path(), "<None>", true, false);
    CreateForms();
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    // Stored after the forms were created, so that the error is met by the pass and not during the
    // start.
    StoreValdricFolderOfTheWrongType();
    Pass();
    ASSERT_EQ(messages->Shown.size(), 1u);
    // The box ends the message with a full stop.
    std::string error = messages->Shown[0].Text;
    // The tip carries the same error without the full stop. The comparison below needs the whole
    // error to fit in the 93 characters that the introduction leaves.
    if (!error.empty() && error.back() == '.') error.pop_back();
    EXPECT_EQ(Narrow(Tip()), Narrow(kHead + L"the last check stopped: ") + error);
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Attention));

    // Installing again puts the wrong value right. The job from before is still unconverted, which
    // gives the next pass its 1 file made.
    InstallFixtureConverters(libraries);
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    Pass();
    GetLocalTime(&after);
    EXPECT_TRUE(FileExists(jobs / "a.kpl"));
    EXPECT_TRUE(CheckedTip(Tip(), L"watching 1 folder every 1 s", before, after, L"1 file made")) << Narrow(Tip());
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Plain));
}

TEST_F(TrayStatusProgramTest, EveryKindOfUnreachableFolderIsCountedWithoutABoxAndTheFirstIsNamed) {
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "inspect.pelqor=1,1200\n");
    // Registry order: the entries' names sort.
    StoreEntry("Folder1", jobs.Path() + "never made", "<None>", true, false);
    StoreEntry("Folder2", "Q:\\Survey\\Jobs", "<None>", true, false);
    // The one reachable folder stands between unreachable ones, so its job is converted only if
    // the pass goes on after a failure.
    StoreEntry("Folder3", jobs.Path(), "<None>", true, false);
    // Names under .invalid are reserved and belong to no real host, so this share cannot exist on
    // any network.
    StoreEntry("Folder4", "\\\\nohost.invalid\\gone\\Jobs", "<None>", true, false);
    CreateForms();
    Pass();
    EXPECT_TRUE(messages->Shown.empty()) << messages->Texts().front();
    EXPECT_TRUE(FileExists(jobs / "a.kpl"));
    // The first folder in registry order is named and the other 2 of the 3 are only counted. The
    // path appears in full as long as it has at most 77 characters: 127 less 10 for the head, 29
    // for the text and 11 for the ending.
    EXPECT_EQ(Narrow(Tip()), Narrow(kHead + L"3 folders cannot be reached: ") + jobs.Path() + "never made and 2 more");
    EXPECT_EQ(ShownIcon(), IconOf(TrayLook::Attention));
}

}  // namespace
