/*
 * Checks the application's error guard, the length limit of message boxes, the timer and the popup
 * menu, and then the system's own message box and Explorer. Tests on the fixture read the boxes
 * recorded in `messages`, while the two real-path tests use TSystemModalHost and deal with windows
 * on screen. A real box holds the thread that opened it, so a second thread must already be
 * waiting to answer it. Explorer runs in another process, so its window, its rows and its closing
 * are polled for.
 */
#include <windows.h>
#include <commctrl.h>
#include <atomic>
#include <string>
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/Handles.h"
#include "platform/PopupMenu.h"
#include "platform/Timer.h"
#include "support/ModalWindowUser.h"
#include "support/TestSupport.h"

namespace {

class ApplicationTest : public HalvornTest {};

TEST_F(ApplicationTest, AnErrorLeavingAHandlerIsShownInTheErrorBoxAndGoesNoFurther) {
    // The thrown text has no final point but the shown one does: the point is added on the way to
    // the box.
    Application().Guard([] { throw Exception("The registry value \"ConvertToKappel\" is missing"); });
    // An assertion that stops the test, because the lines below index the first box.
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(messages->Shown[0].Text, "The registry value \"ConvertToKappel\" is missing.");
    EXPECT_EQ(messages->Shown[0].Caption, "Halvorn");
    EXPECT_TRUE(messages->Shown[0].Type & MB_ICONERROR);
}

TEST_F(ApplicationTest, ShowingExceptionHoldsWhileTheErrorBoxIsOpen) {
    bool openInside = false;
    // The flag has to be sampled from inside the show call: Guard comes back only after the box
    // has ended, when the flag is down again.
    messages->OnShow = [&](const ShownMessage&) { openInside = Application().ShowingException(); };
    Application().Guard([] { throw Exception("boom"); });
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(Application().ShowingException());
}

TEST_F(ApplicationTest, EveryBoxCutsAVeryLongTextToAThousandCharactersAndAnEllipsis) {
    // The limit is 1000 characters of text. A text of 1000 stays whole, while one of 1001 becomes
    // 1000 plus three points, 1003, and so ends up longer than it was.
    struct Case {
        size_t length;
        size_t shown;
        bool cut;
    } cases[] = {{999, 999, false}, {1000, 1000, false}, {1001, 1003, true}, {64000, 1003, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        // Emptied for each length, so that the two boxes counted below are this round's.
        messages->Shown.clear();
        MessageDlgOk(text, TMsgDlgType::mtError);
        ShowMessage(text);
        ASSERT_EQ(messages->Shown.size(), 2u);
        for (const auto& shown : messages->Shown) {
            EXPECT_EQ(shown.Text.size(), c.shown);
            EXPECT_EQ(shown.Text.compare(0, 999, text, 0, 999), 0);
            // The size is tested first because size() - 3 is unsigned: for a shorter text it would
            // wrap round and substr would throw.
            EXPECT_EQ(shown.Text.size() >= 3 && shown.Text.substr(shown.Text.size() - 3) == "...", c.cut);
        }
    }
    // An error that leaves a handler goes through the same place.
    messages->Shown.clear();
    Application().Guard([] { throw Exception("The registry value \"" + std::string(64000, 'v') + "\" is missing"); });
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(messages->Shown[0].Text.size(), 1003u);
}

TEST_F(ApplicationTest, TimerTicksThroughTheMessageLoopAndZeroStopsIt) {
    // An interval of zero creates the timer stopped; setting another interval is what starts it.
    TTimer timer(0);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    EXPECT_FALSE(timer.Running());
    timer.SetInterval(10);
    EXPECT_TRUE(timer.Running());
    // Two ticks, not one, show that the timer repeats.
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 2; }, 5000));
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Running());
}

TEST_F(ApplicationTest, MenuItemsAreFoundByCaptionAndAutoCheckToggles) {
    TPopupMenu menu;
    menu.Add("Halvorn Configuration");
    TMenuItem& pause = menu.Add("&Pause");
    pause.AutoCheck = true;
    // The search ignores case and the ampersand that marks the access key, so "pause" finds
    // "&Pause". Comparing addresses shows it is the very item that Add returned.
    EXPECT_EQ(menu.Find("pause"), &pause);
    EXPECT_EQ(menu.Find("Exit"), nullptr);
    // No click handler is set: AutoCheck alone makes each click flip the mark.
    pause.Click();
    EXPECT_TRUE(pause.Checked());
    pause.Click();
    EXPECT_FALSE(pause.Checked());
}

// The real path: a system message box, found on screen, read and answered.
TEST(RealMessageBoxTest, TheSystemHostShowsARealBoxThatIsReadAndClosedWithOk) {
    // The host that was in place is handed back and kept, to be restored at the end; otherwise
    // later tests in this program would open real boxes.
    auto previous = Application().SetModalHost(std::make_unique<TSystemModalHost>());
    std::atomic<bool> pressed{false};
    std::string seen;
    // The helper thread must be started before MessageDlgOk, which does not return until the box
    // is answered. "#32770" is the window class of system dialogs.
    ModalWindowUser user([] { return FindWindowA("#32770", "Error"); },
                         [&](HWND box) {
                             char text[256] = {};
                             GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
                             seen = text;
                             // Posted, not sent, so the helper does not wait for the box to act on
                             // it. The message is the one a click on OK produces.
                             PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                             pressed = true;
                         });
    MessageDlgOk("Minimum time interval allowed is 10 seconds", TMsgDlgType::mtError);
    // The helper writes `seen`, a plain string, so it may be read only once that thread has ended.
    user.Join();
    Application().SetModalHost(std::move(previous));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(seen, "Minimum time interval allowed is 10 seconds");
}

// An Explorer window of another process, shown on the desktop.
HWND ShownExplorer() {
    // A window that exists but is hidden counts as none: callers that poll wait until it is on
    // screen, and a window that has been hidden counts as closed.
    HWND window = FindWindowA("ExplorerWClass", nullptr);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// Callback for EnumChildWindows. `found` carries the address of the caller's HWND, written only on
// a match, so it keeps its value when there is no list view. Returning FALSE ends the search at
// the first match.
BOOL CALLBACK FindFileList(HWND window, LPARAM found) {
    char kind[32] = {};
    GetClassNameA(window, kind, sizeof(kind));
    if (lstrcmpiA(kind, "SysListView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The text of a row of another process's list view: the text is asked for
// into memory of that process.
std::string RowTextOf(HWND list, int row) {
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    // The three rights match the steps below: allocating and freeing, reading the text back, and
    // writing the request.
    const UniqueKernelHandle process(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (!process) return {};
    constexpr SIZE_T kText = 260;
    // One block in the other process holds the LVITEMA and, right behind it, the text buffer. The
    // list view reads pointers in its own address space, so pszText must point there too and must
    // not be dereferenced here.
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process.get(), nullptr, sizeof(LVITEMA) + kText, MEM_COMMIT, PAGE_READWRITE));
    if (!remote) return {};
    LVITEMA item{};
    item.pszText = remote + sizeof(LVITEMA);
    item.cchTextMax = kText;
    // Zeroed, and at most kText - 1 bytes are read into it, so the text is terminated; if a step
    // below fails, the result is an empty string.
    char text[kText] = {};
    if (WriteProcessMemory(process.get(), remote, &item, sizeof(item), nullptr) &&
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote)) > 0)
        ReadProcessMemory(process.get(), item.pszText, text, kText - 1, nullptr);
    VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return text;
}

// The real path: Explorer started on a folder, with a file selected or not.
// Its window belongs to another process; it is found on screen, read and
// closed.
TEST(RealExplorerTest, TheSystemHostOpensExplorerOnTheFolderWithTheFileSelected) {
    TempDir folder;
    for (const char* name : {"Survey 11.kpl", "Survey 12.kpl", "Survey 13.kpl"}) WriteTextFile(folder / name, "made");
    // The path ends in a backslash. Without it the last backslash is the one before the folder's
    // name, so "C:\Temp\abc\" gives "abc".
    const std::string path = folder.Path().substr(0, folder.Path().size() - 1);
    const std::string name = path.substr(path.find_last_of('\\') + 1);
    TSystemModalHost host;
    for (const std::string file : {"Survey 12.kpl", ""}) {
        SCOPED_TRACE(file);
        host.ShowInExplorer(folder.Path(), file);
        // Cleared in each round, since the handles of the first round belong to a window that has
        // been closed.
        HWND window = nullptr, list = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (window = ShownExplorer()) != nullptr; }, 30000));
        EXPECT_NE(TextOf(window).find(name), std::string::npos) << TextOf(window);
        // The folder's files are listed, and the one asked for is the one selected.
        ASSERT_TRUE(WaitUntil(
            [&] {
                // Searched again at each poll, because the list view may be created, and filled
                // with its three files, after the window appears.
                EnumChildWindows(window, &FindFileList, reinterpret_cast<LPARAM>(&list));
                return list && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 3;
            },
            30000));
        // Wine's Explorer takes the switch but selects nothing (Wine 10);
        // Windows' selects the file.
        const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
        if (!file.empty() && !wine) {
            int selected = -1;
            EXPECT_TRUE(WaitUntil([&] {
                // A start of -1 makes the search include the first row; the answer is -1 while
                // nothing is selected.
                selected = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                return selected >= 0;
            }));
            EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
            // Only the start of the name is compared, since Explorer may hide the extension.
            EXPECT_EQ(RowTextOf(list, selected).rfind("Survey 12", 0), 0u) << RowTextOf(list, selected);
        }
        // Closing is asynchronous. The wait below keeps the next round from taking this window for
        // its own.
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitUntil([] { return !ShownExplorer(); }, 30000));
    }
}

}  // namespace
