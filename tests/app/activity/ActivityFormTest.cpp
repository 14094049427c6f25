// The "Recent activity" window as the user works it: its rows, the filter,
// Copy, opening a row in Explorer, the keyboard, the tray menu's items, and
// its layout at the display's DPI. These tests run at the test bed's 96 DPI
// and in copies of this program at 144 and 192 DPI.
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "support/DisplayDpi.h"
#include "support/TextFit.h"

namespace {

// The same tests run at several scales, so a failure message has to say at which one it arose.
std::string AtDpi(const std::string& what) { return what + " at " + std::to_string(DisplayDpi()) + " DPI"; }

// A time in the local time zone, as events hold it.
uint64_t LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    // The third field is the day of the week, which the conversion ignores. The result is a UTC
    // FILETIME in units of 100 nanoseconds, so adding 10000000 to it gives a time one second
    // later.
    SYSTEMTIME local{year, month, 0, day, hour, minute, second, 0}, universal;
    TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
    FILETIME time;
    SystemTimeToFileTime(&universal, &time);
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Reads the Unicode form and converts it to the ANSI code page, so that the result compares with
// narrow literals such as "B\xE9ton.job". A clipboard that cannot be opened gives a text of its
// own, which no expected value equals, rather than an empty string.
std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The length counts the terminating null; the string is made one shorter, and the null
            // of the second call falls on the string's own terminator.
            const int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            text.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
            WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), length, nullptr, nullptr);
            // The handle still belongs to the clipboard: it is unlocked but not freed.
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void PutOnClipboard(const std::string& text) {
    OpenClipboard(nullptr);
    EmptyClipboard();
    // Clipboard memory must be a movable global block. The extra byte holds the terminating null,
    // by which readers of CF_TEXT find the end.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    // Once set, the block belongs to the system, so it is not freed here.
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

// A key pressed in a window of the program, as the message loop gets it, with
// Ctrl held when asked.
void PressKey(HWND window, WORD key, bool control = false) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_CONTROL];
    // The high bit, 0x80, marks a key as down. Changing the thread's keyboard state lets code that
    // asks for Ctrl see it held although no real key is pressed.
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The two top bits say that the key was down and is now being released; the low 1 is the
    // repeat count.
    PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    // The posted messages are handled here, before Ctrl is put back; restoring it earlier would
    // make Ctrl+C arrive as a plain C.
    Application().ProcessMessages();
    keys[VK_CONTROL] = before;
    SetKeyboardState(keys);
}

RECT BoundsInParent(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // The rectangle is passed as two points, its top left and bottom right corners, hence the
    // count of 2.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Within a pixel of the 96-DPI length scaled.
void ExpectScaled(int actual, int design, const std::string& what) {
    // A column designed 280 wide is expected at 420 on a 144-DPI display; the pixel of tolerance
    // allows for rounding.
    EXPECT_NEAR(actual, design * static_cast<double>(DisplayDpi()) / 96, 1.0) << AtDpi(what);
}

// Drives the window through the tray form's own objects. The activity window does not exist until
// Open has run once, so Window, List and the helpers built on them may be used only after that;
// Record and Add work before it too, which lets a test fill the record first.
class ActivityFormTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        CreateForms();
    }
    static TActivityRecord& Record() { return TrayForm->Activity.Record; }
    static TActivityForm& Window() { return *TrayForm->ActivityForm; }
    static TListView& List() { return Window().lvEvents; }
    static void Open() { TrayForm->RecentActivity->Click(); }
    // Without a time the event is stamped with the moment of the call. Tests that compare times
    // pass their own.
    static void Add(ActivityKind kind, const std::string& file, const std::string& folder,
                    const std::string& message = {}, uint64_t time = ActivityTimeNow()) {
        Record().Add({time, kind, file, folder, message});
    }
    static std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < List().RowCount(); ++row) cells.push_back(List().Cell(row, column));
        return cells;
    }
    // Sent rather than posted, so the click has been handled by the time this returns and its
    // effect can be checked on the next line.
    static void Click(TControl& button) { SendMessageA(button.Handle(), BM_CLICK, 0, 0); }
    static void DoubleClick(int row) {
        // Aims at the middle of the row, in the list's client coordinates, as the mouse message
        // expects them.
        const RECT rect = List().RowRect(row);
        SendMessageA(List().Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                     MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
    static void SelectOnly(const std::vector<int>& rows) {
        // Every row is cleared first, so an empty list of rows leaves nothing selected.
        for (int row = 0; row < List().RowCount(); ++row) List().SetRowSelected(row, false);
        for (int row : rows) List().SetRowSelected(row, true);
    }
};

TEST_F(ActivityFormTest, RowsAreNewestFirstWithTimeWhatFileAndFolderAndFollowTheRecordWhileOpen) {
    // The three events are a second apart and added oldest first, so the rows are expected in the
    // reverse order: the unreachable folder in row 0, the first Kappel file in row 2.
    const uint64_t first = LocalTime(2026, 3, 9, 10, 42, 5);
    Add(ActivityKind::KappelMade, "Survey 12.kpl", "C:\\Survey\\Jobs\\", "", first);
    Add(ActivityKind::KappelFailed, "B\xE9ton.job", "C:\\Survey\\Jobs\\", "Cannot locate the required file converter .)",
        first + 10000000);
    Add(ActivityKind::FolderUnreachable, "", "S:\\Survey\\Jobs", "", first + 20000000);
    Open();
    ASSERT_TRUE(Window().Visible());
    EXPECT_EQ(Window().Caption(), "Halvorn Recent Activity");
    EXPECT_EQ(GetFocus(), List().Handle());
    EXPECT_EQ(Column(acTime), (std::vector<std::string>{ActivityTimeText(first + 20000000),
                                                        ActivityTimeText(first + 10000000), ActivityTimeText(first)}));
    // The user's own date and time formats, seconds included.
    EXPECT_EQ(List().Cell(2, acTime), "3/9/2026 10:42:05 AM");
    EXPECT_EQ(Column(acWhat), (std::vector<std::string>{
                                  "Folder cannot be reached",
                                  "Kappel file not made: Cannot locate the required file converter .)",
                                  "Kappel file made"}));
    EXPECT_EQ(Column(acFile), (std::vector<std::string>{"", "B\xE9ton.job", "Survey 12.kpl"}));
    // Folders are shown without a closing backslash, whether or not the event was recorded with
    // one.
    EXPECT_EQ(Column(acFolder), (std::vector<std::string>{"S:\\Survey\\Jobs", "C:\\Survey\\Jobs", "C:\\Survey\\Jobs"}));
    // The newest row is where the keyboard starts.
    EXPECT_EQ(List().SelectedRows(), std::vector<int>{0});

    // Live while open.
    Add(ActivityKind::FolderBack, "", "S:\\Survey\\Jobs");
    EXPECT_EQ(List().RowCount(), 4);
    EXPECT_EQ(List().Cell(0, acWhat), "Folder can be reached again");
    // Closed, it follows nothing, and shows everything again when opened.
    Click(Window().btnClose);
    EXPECT_FALSE(Window().Visible());
    // Recorded while the window is closed: the list keeps its 4 rows until Open fills it again
    // with all 5.
    Add(ActivityKind::VelmarkMade, "Survey 12.vmk", "C:\\Survey\\Jobs\\");
    EXPECT_EQ(List().RowCount(), 4);
    Open();
    EXPECT_EQ(List().RowCount(), 5);
    EXPECT_EQ(List().Cell(0, acFile), "Survey 12.vmk");
}

TEST_F(ActivityFormTest, TheWindowHoldsTheLastThousandEvents) {
    // Files 0.htm to 999.htm fill the window exactly to its limit.
    for (int i = 0; i < 1000; ++i) Add(ActivityKind::ReportStarted, std::to_string(i) + ".htm", "C:\\Jobs\\");
    Open();
    EXPECT_EQ(List().RowCount(), 1000);
    // The event past the limit pushes out the oldest, 0.htm, so the last row becomes 1.htm while
    // the count stays at 1000.
    Add(ActivityKind::ReportStarted, "1000.htm", "C:\\Jobs\\");
    EXPECT_EQ(List().RowCount(), 1000);
    EXPECT_EQ(List().Cell(0, acFile), "1000.htm");
    EXPECT_EQ(List().Cell(999, acFile), "1.htm");
}

TEST_F(ActivityFormTest, ProblemsOnlyShowsFailuresAndFoldersThatCannotBeReached) {
    // Each of these kinds is recorded once. A job claimed elsewhere does not count as a problem,
    // whereas a check that stopped does.
    const struct {
        ActivityKind Kind;
        bool Problem;
    } kinds[] = {
        {ActivityKind::KappelMade, false},        {ActivityKind::VelmarkMade, false},
        {ActivityKind::ReportStarted, false},     {ActivityKind::KappelFailed, true},
        {ActivityKind::VelmarkFailed, true},      {ActivityKind::JobRefused, true},
        {ActivityKind::JobFaulted, true},         {ActivityKind::JobNotConvertible, true},
        {ActivityKind::JobClaimedElsewhere, false}, {ActivityKind::FolderUnreachable, true},
        {ActivityKind::FolderBack, false},        {ActivityKind::CheckStopped, true},
    };
    std::vector<std::string> problems;
    for (const auto& k : kinds) {
        const std::string name = ActivityKindName(k.Kind);
        Add(k.Kind, name + ".job", "C:\\Jobs\\");
        // Put at the front because the list shows the newest first while the table is recorded
        // from top to bottom.
        if (k.Problem) problems.insert(problems.begin(), name + ".job");
    }
    Open();
    EXPECT_EQ(List().RowCount(), 12);
    Click(Window().chkProblemsOnly);
    ASSERT_TRUE(Window().chkProblemsOnly.Checked());
    EXPECT_EQ(Column(acFile), problems);
    // New events pass the same filter.
    Add(ActivityKind::KappelMade, "new.kpl", "C:\\Jobs\\");
    Add(ActivityKind::VelmarkFailed, "new.job", "C:\\Jobs\\", "Unknown record 7");
    // Of the two new events only the failure passes the filter: 7 problems become 8.
    EXPECT_EQ(List().RowCount(), static_cast<int>(problems.size()) + 1);
    EXPECT_EQ(List().Cell(0, acFile), "new.job");
    Click(Window().chkProblemsOnly);
    // Without the filter, the event that was held back shows as well: 12 from the table and the 2
    // added since.
    EXPECT_EQ(List().RowCount(), 14);
}

TEST_F(ActivityFormTest, CopyPutsExactlyTheSelectedRowsOnTheClipboardOnePerLine) {
    // Newest first, these become row 0 for the unreachable folder, 1 for the stopped check, 2 for
    // the failed job and 3 for a.kpl.
    const uint64_t at = LocalTime(2026, 3, 9, 10, 42, 5);
    Add(ActivityKind::KappelMade, "a.kpl", "C:\\Jobs\\", "", at);
    Add(ActivityKind::KappelFailed, "B\xE9ton.job", "C:\\Jobs\\Caf\xE9\\", "Unknown record 7", at + 10000000);
    Add(ActivityKind::CheckStopped, "", "", "Out of memory", at + 20000000);
    Add(ActivityKind::FolderUnreachable, "", "S:\\Jobs", "", at + 30000000);
    Open();
    // A known text goes on first, so that a copy that did nothing would be noticed.
    PutOnClipboard("before");

    SelectOnly({});
    EXPECT_FALSE(Window().btnCopy.Enabled());
    // Rows 1 and 3 are not neighbours, so copying the whole range between them would wrongly bring
    // in row 2.
    SelectOnly({1, 3});
    EXPECT_TRUE(Window().btnCopy.Enabled());
    Click(Window().btnCopy);
    const std::string time1 = ActivityTimeText(at + 20000000), time3 = ActivityTimeText(at);
    // Columns are parted by tabs and each row ends in CR LF. An empty cell keeps its tab, so the
    // stopped check, with neither file nor folder, ends in two of them.
    EXPECT_EQ(ClipboardText(), time1 + "\tCheck stopped: Out of memory\t\t\r\n" + time3 +
                                   "\tKappel file made\ta.kpl\tC:\\Jobs\r\n");

    // Ctrl+A selects every row, Ctrl+C copies them.
    PutOnClipboard("before");
    PressKey(List().Handle(), 'A', true);
    EXPECT_EQ(List().SelectedCount(), 4);
    PressKey(List().Handle(), 'C', true);
    const std::string all = ClipboardText();
    EXPECT_EQ(all, Window().SelectedRowsText());
    EXPECT_NE(all.find("\tKappel file not made: Unknown record 7\tB\xE9ton.job\tC:\\Jobs\\Caf\xE9\r\n"),
              std::string::npos)
        << all;
    // A without Ctrl is no command.
    SelectOnly({0});
    PressKey(List().Handle(), 'A');
    // Had the plain A been taken as the command, all 4 rows would be selected.
    EXPECT_EQ(List().SelectedCount(), 1);
}

TEST_F(ActivityFormTest, ADoubleClickOrEnterShowsTheFileInExplorerOrItsFolderWhenTheFileIsGone) {
    TempDir jobs, root;
    WriteTextFile(jobs / "a.kpl", "made");
    // This folder is never created, so it stands for one that cannot be reached.
    const std::string away = root / "Away";
    Add(ActivityKind::CheckStopped, "", "", "Out of memory");
    Add(ActivityKind::FolderUnreachable, "", away);
    Add(ActivityKind::KappelMade, "gone.kpl", jobs.Path());
    Add(ActivityKind::KappelMade, "a.kpl", jobs.Path());
    // The folder is recorded here without its closing backslash, yet Explorer is expected to be
    // asked for it with one.
    Add(ActivityKind::FolderBack, "", jobs.Path().substr(0, jobs.Path().size() - 1));
    Open();

    DoubleClick(1);
    DoubleClick(2);
    DoubleClick(0);
    // In the order of the double clicks: row 1 has its file, so that is shown in its folder; the
    // file of row 2 is missing, so just the folder opens; row 0 names a folder alone.
    EXPECT_EQ(messages->Explored, (std::vector<ShownExplorer>{
                                      {jobs.Path(), "a.kpl"}, {jobs.Path(), ""}, {jobs.Path(), ""}}));
    EXPECT_TRUE(messages->Shown.empty());

    // A folder that cannot be reached is said to be so.
    DoubleClick(3);
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(messages->Shown[0].Text, "The folder \"" + away + "\" cannot be reached.");
    // A check that stopped concerns no file.
    DoubleClick(4);
    // Both counts are as before: the row opens nothing and raises no message either.
    EXPECT_EQ(messages->Explored.size(), 3u);
    EXPECT_EQ(messages->Shown.size(), 1u);

    // Enter on the focused row, through the dialog keys of the window.
    messages->Explored.clear();
    List().SetFocus();
    SelectOnly({1});
    // Selection and keyboard focus are separate states of a list view, so both are put on the row
    // before Enter is pressed.
    List().SetFocusedRow(1);
    PressKey(List().Handle(), VK_RETURN);
    EXPECT_EQ(messages->Explored, (std::vector<ShownExplorer>{{jobs.Path(), "a.kpl"}}));
    // Enter must go to the list and not be taken by the dialog handling as a press of Close.
    EXPECT_TRUE(Window().Visible());
}

TEST_F(ActivityFormTest, TheKeyboardGoesRoundTheWindowAndEscCloses) {
    Add(ActivityKind::KappelMade, "a.kpl", "C:\\Jobs\\");
    Open();
    ASSERT_EQ(GetFocus(), List().Handle());
    // The list has the focus at the start, so it comes last: four Tabs make the full round.
    const std::vector<HWND> order{Window().chkProblemsOnly.Handle(), Window().btnCopy.Handle(),
                                  Window().btnClose.Handle(), List().Handle()};
    for (HWND next : order) {
        PressKey(GetFocus(), VK_TAB);
        EXPECT_EQ(GetFocus(), next);
    }
    // Space on the check box checks it, as a click does.
    PressKey(List().Handle(), VK_TAB);
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_SPACE, 1);
    // A check box changes when Space is released, so the key-up message is needed as well as the
    // key-down.
    PostMessageA(GetFocus(), WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001u));
    Application().ProcessMessages();
    EXPECT_TRUE(Window().chkProblemsOnly.Checked());
    // The one event is a success, which the filter hides.
    EXPECT_EQ(List().RowCount(), 0);

    PressKey(GetFocus(), VK_ESCAPE);
    EXPECT_FALSE(Window().Visible());
}

TEST_F(ActivityFormTest, TheMenuOpensOneActivityWindowAndBringsItToTheFrontAndALeftClickStillOpensTheConfiguration) {
    const auto& items = TrayForm->TrayMenu.Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1]->Caption(), "Recent activity\xE2\x80\xA6");
    EXPECT_EQ(items[2]->Caption(), "Check now");
    EXPECT_EQ(items[3]->Caption(), "Pause");

    // Stands in for the tray icon's own message, which carries the mouse event in its last
    // parameter.
    SendMessageA(TrayForm->Handle(), WM_TRAYICON, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(DefineFoldersForm->Visible());
    // The pointer itself is compared, since Window() would dereference it while it is still null.
    EXPECT_EQ(TrayForm->ActivityForm, nullptr);

    Open();
    ASSERT_NE(TrayForm->ActivityForm, nullptr);
    // Kept so that the second Open can be seen to reuse this object rather than make another.
    const TActivityForm* first = TrayForm->ActivityForm.get();
    EXPECT_EQ(GetForegroundWindow(), Window().Handle());
    // Takes the foreground away, so that the next Open has to win it back.
    DefineFoldersForm->Show();
    EXPECT_EQ(GetForegroundWindow(), DefineFoldersForm->Handle());
    Open();
    EXPECT_EQ(TrayForm->ActivityForm.get(), first);
    EXPECT_EQ(GetForegroundWindow(), Window().Handle());
    // Minimised, it is restored.
    ShowWindow(Window().Handle(), SW_MINIMIZE);
    Open();
    EXPECT_FALSE(IsIconic(Window().Handle()));
    // The configuration window is unchanged by it.
    EXPECT_TRUE(DefineFoldersForm->Visible());
}

TEST_F(ActivityFormTest, TheListFillsTheWindowAsItIsSizedButNoSmallerThanItsLeast) {
    Open();
    const HWND form = Window().Handle();
    RECT window;
    GetWindowRect(form, &window);
    // The outer size grows by 200 by 100 design pixels, and the places below are measured against
    // the new client area, so controls left where they were would fail.
    SetWindowPos(form, nullptr, 0, 0, window.right - window.left + AtDisplayDpi(200),
                 window.bottom - window.top + AtDisplayDpi(100), SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(form, &client);
    const RECT list = BoundsInParent(List().Handle()), close = BoundsInParent(Window().btnClose.Handle()),
               copy = BoundsInParent(Window().btnCopy.Handle()),
               check = BoundsInParent(Window().chkProblemsOnly.Handle());
    const int margin = AtDisplayDpi(8);
    EXPECT_NEAR(list.right, client.right - margin, 1);
    EXPECT_NEAR(close.right, client.right - margin, 1);
    EXPECT_NEAR(close.bottom, client.bottom - margin, 1);
    // The list ends one margin above the bottom row, where the check box, Copy and Close stand
    // from left to right without touching.
    EXPECT_NEAR(list.bottom, close.top - margin, 1);
    EXPECT_EQ(copy.top, close.top);
    EXPECT_LT(copy.right, close.left);
    EXPECT_NEAR(check.left, margin, 1);
    EXPECT_LT(check.right, copy.left);

    // Far smaller than allowed: the window is expected to stop at its least client size, 420 by
    // 200 at 96 DPI, and still show its texts in full.
    SetWindowPos(form, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(form, &client);
    EXPECT_GE(client.right, AtDisplayDpi(420) - 1);
    EXPECT_GE(client.bottom, AtDisplayDpi(200) - 1);
    ExpectEveryTextShown(form);
}

TEST_F(ActivityFormTest, PlacesSizesColumnsAndTheFontAreScaledForTheDisplay) {
    // The widest time of day in the user's formats.
    Add(ActivityKind::KappelFailed, "Survey 12.job", "C:\\Survey\\Jobs\\", "Unknown record 7",
        LocalTime(2026, 12, 28, 22, 58, 58));
    Open();
    RECT client;
    GetClientRect(Window().Handle(), &client);
    ExpectScaled(client.right, 720, "the client width");
    ExpectScaled(client.bottom, 380, "the client height");
    const RECT list = BoundsInParent(List().Handle()), close = BoundsInParent(Window().btnClose.Handle());
    ExpectScaled(list.left, 8, "the list's left");
    ExpectScaled(list.top, 8, "the list's top");
    // Counted back from the client's edges by the 8-pixel margin and the button's 75 by 25: at 96
    // DPI the left is 637 and the top 347.
    ExpectScaled(close.left, 720 - 8 - 75, "Close's left");
    ExpectScaled(close.top, 380 - 8 - 25, "Close's top");
    ExpectScaled(close.bottom - close.top, 25, "Close's height");
    // Design widths in the order of the columns: time, what, file and folder.
    const int widths[] = {140, 280, 135, 120};
    for (int column = 0; column < 4; ++column)
        ExpectScaled(List().ColumnWidth(column), widths[column], "column " + std::to_string(column));
    EXPECT_EQ(FontHeightOf(List().Handle()), AtDisplayDpi(-11)) << AtDpi("the list's font");
    EXPECT_EQ(FontHeightOf(Window().btnCopy.Handle()), AtDisplayDpi(-11)) << AtDpi("Copy's font");
    // The whole time shows in its column, with the list's margins.
    const auto width = static_cast<int>(
        SendMessageA(List().Handle(), LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(List().Cell(0, acTime).c_str())));
    EXPECT_LE(width + AtDisplayDpi(12), List().ColumnWidth(acTime)) << AtDpi(List().Cell(0, acTime));
    ExpectEveryTextShown(Window().Handle());
}

TEST_F(ActivityFormTest, AMoveToAMonitorOfAnotherDpiScalesTheWindowAndBack) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "moves from the test bed's display only";
    Open();
    const HWND form = Window().Handle();
    RECT before, client;
    GetWindowRect(form, &before);
    GetClientRect(form, &client);
    // The client area is scaled first, 720 by 380 becoming 1080 by 570, and only then is the frame
    // added, because the frame does not grow in the same proportion.
    RECT place{0, 0, MulDiv(client.right, 144, 96), MulDiv(client.bottom, 144, 96)};
    AdjustWindowRectEx(&place, static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(form, GWL_EXSTYLE)));
    // The adjusted rectangle starts above and left of zero by the frame's thickness; this moves it
    // to where the window already stands.
    OffsetRect(&place, before.left - place.left, before.top - place.top);
    // Sends what Windows sends on such a move, the new DPI and a suggested rectangle, so no second
    // monitor is needed.
    SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&place));

    EXPECT_NEAR(List().ColumnWidth(acWhat), 280 * 1.5, 1.0);
    EXPECT_NEAR(BoundsInParent(Window().btnClose.Handle()).top, (380 - 8 - 25) * 1.5, 1.0);
    EXPECT_EQ(FontHeightOf(List().Handle()), MulDiv(-11, 144, 96));
    EXPECT_EQ(FontHeightOf(Window().chkProblemsOnly.Handle()), MulDiv(-11, 144, 96));

    // The rectangle saved at the start is suggested for the way back.
    SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&before));
    // Back at 96 DPI the design numbers are expected exactly, with no pixel left over from
    // rounding on the way there and back.
    EXPECT_EQ(List().ColumnWidth(acWhat), 280);
    EXPECT_EQ(BoundsInParent(Window().btnClose.Handle()).top, 380 - 8 - 25);
    EXPECT_EQ(FontHeightOf(List().Handle()), -11);
}

// Runs the tests above again in copies of this program, one for each DPI given as the parameter,
// because the scale belongs to the whole process.
class OtherDisplayScaleTest : public ::testing::TestWithParam<UINT> {};

TEST_P(OtherDisplayScaleTest, TheWindowIsLaidOutForTheDisplay) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "started from the test bed's display only";
    // The filter names the window's tests alone, so a copy does not run this suite and start
    // further copies. A result of 0 is required.
    EXPECT_EQ(RunTestsAtDisplayDpi(GetParam(), "ActivityFormTest.*"), 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, OtherDisplayScaleTest, ::testing::Values(144u, 192u));

}  // namespace
