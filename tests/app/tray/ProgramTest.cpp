// The real Halvorn.exe, started as a user would start it.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include "../RunningProgram.h"
#include "support/TestSupport.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

class ProgramTest : public HalvornTest {};

TEST_F(ProgramTest, StartsWithItsTrayIconCreatesItsSettingsAndOpensTheConfigurationOnALeftClick) {
    RunningProgram program;
    ASSERT_TRUE(program.Started());
    HWND tray = nullptr;
    // The process starts on its own time, so its tray window is looked for repeatedly, up to 30000
    // ms. The condition also stores the handle, which is why tray is set once the wait succeeds.
    ASSERT_TRUE(WaitUntil([&] { return (tray = program.TrayWindow()) != nullptr; }, 30000));
    DWORD interval = 0;
    EXPECT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", interval));
    EXPECT_EQ(interval, 30u);
    EXPECT_FALSE(IsWindowVisible(tray));

    program.WaitForMessageLoop(tray);
    HWND configuration = program.ConfigurationWindow();
    ASSERT_NE(configuration, nullptr);
    EXPECT_FALSE(IsWindowVisible(configuration));
    // This is the message the notification area sends for a press on the icon: the callback
    // number, with the mouse message in lParam. It is posted to another process and returns at
    // once, so the next line waits for the effect.
    PostMessageA(tray, WM_USER + 1, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(configuration) != FALSE; }));

    // Closing the main form ends the program and takes the icon with it.
    PostMessageA(tray, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(program.Process(), WaitBound(20000)), WAIT_OBJECT_0);
    EXPECT_EQ(program.TrayWindow(), nullptr);
}

TEST_F(ProgramTest, OnlyTheExactFirstArgumentDefineFoldersOpensTheConfigurationAtStart) {
    // The second case differs only in letter case, and the third has the right word as its second
    // argument. Both must leave the window hidden.
    struct Case {
        const char* arguments;
        bool opens;
    } cases[] = {{"DefineFolders", true}, {"definefolders", false}, {"Other DefineFolders", false}};
    for (const auto& c : cases) {
        RunningProgram program(c.arguments);
        ASSERT_TRUE(program.Started());
        HWND tray = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (tray = program.TrayWindow()) != nullptr; }, 30000)) << c.arguments;
        // A hidden window proves something only after the start has finished. Without this wait
        // the two false cases could pass just because the program had not got that far.
        program.WaitForMessageLoop(tray);
        HWND configuration = program.ConfigurationWindow();
        ASSERT_NE(configuration, nullptr) << c.arguments;
        EXPECT_EQ(IsWindowVisible(configuration) != FALSE, c.opens) << c.arguments;
    }
}

TEST_F(ProgramTest, ASecondStartHandsOverToTheRunningCopyAndEnds) {
    RunningProgram first;
    ASSERT_TRUE(first.Started());
    HWND tray = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tray = first.TrayWindow()) != nullptr; }, 30000));
    first.WaitForMessageLoop(tray);
    HWND configuration = first.ConfigurationWindow();
    ASSERT_NE(configuration, nullptr);

    // Without an argument nothing visible happens: the second copy ends.
    {
        RunningProgram second;
        ASSERT_TRUE(second.Started());
        EXPECT_EQ(WaitForSingleObject(second.Process(), WaitBound(20000)), WAIT_OBJECT_0);
    }
    // Lets the running copy work through what the second start may have sent it before the window
    // is checked for being still hidden.
    first.WaitForMessageLoop(tray);
    EXPECT_FALSE(IsWindowVisible(configuration));

    // With DefineFolders the running copy shows its configuration window.
    {
        RunningProgram second("DefineFolders");
        ASSERT_TRUE(second.Started());
        EXPECT_EQ(WaitForSingleObject(second.Process(), WaitBound(20000)), WAIT_OBJECT_0);
    }
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(configuration) != FALSE; }));
    // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means the first process is still
    // running. The unchanged window handle below shows that it is the same copy which still owns
    // the tray.
    EXPECT_EQ(WaitForSingleObject(first.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(first.TrayWindow(), tray);

    // Once the first copy has ended, a new start runs again.
    ASSERT_TRUE(first.End());
    RunningProgram next;
    ASSERT_TRUE(next.Started());
    EXPECT_TRUE(WaitUntil([&] { return next.TrayWindow() != nullptr; }, 30000));
}

}  // namespace
