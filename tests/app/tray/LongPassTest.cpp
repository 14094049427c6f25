// The real program during a long pass: job files whose conversion waits at a
// gate the test opens one at a time, so that what the program does between
// two job files is seen while the next one is still held.
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <tlhelp32.h>
#include "../JobTestSupport.h"
#include "../RunningProgram.h"
#include "app/tray/ConvertControl.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";
constexpr int kJobs = 5;

// Sends a message from a thread of its own, as the system sends the session's
// end while the test goes on.
class SentMessage {
public:
    SentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        : thread_([=, this] {
              DWORD_PTR result = 0;
              sending_ = true;
              if (SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, WaitBound(30000), &result))
                  result_ = static_cast<LRESULT>(result);
              done_ = true;
          }) {}
    ~SentMessage() { thread_.join(); }
    // The thread is about to send: starting a thread can take longer than a
    // step of the program (in an emulated machine, far longer).
    bool Sending() const { return sending_; }
    bool Answered() const { return done_ && result_ != kNoAnswer; }
    bool Done() const { return done_; }
    LRESULT Result() const { return result_; }

private:
    static constexpr LRESULT kNoAnswer = -12345;
    std::atomic<LRESULT> result_{kNoAnswer};
    std::atomic<bool> sending_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class LongPassTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        InstallFixtureConverters(libraries);
        gateName = "HalvornTestGate" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount64());
        gate.reset(CreateSemaphoreA(nullptr, 0, 1000000, gateName.c_str()));
        ASSERT_TRUE(gate);
        // Each conversion takes a while once let through, longer than the
        // program lets messages wait between two steps of a pass.
        for (int i = 0; i < kJobs; ++i)
            WriteTextFile(Job(i), "inspect.pelqor=1,1200\ntranslate=gate:" + gateName + ",sleep:150\n");
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
        const std::string entry = std::string(kSettings) + "\\Folder1";
        SetRegString(HKEY_CURRENT_USER, entry, "Path", jobs.Path());
        SetRegString(HKEY_CURRENT_USER, entry, "StyleSheet", "<None>");
        SetRegDword(HKEY_CURRENT_USER, entry, "ConvertToKappel", 1);
        SetRegDword(HKEY_CURRENT_USER, entry, "ConvertToVelmark", 0);
    }
    void TearDown() override {
        // Nothing of the program may wait at the gate while it is being ended.
        Release(1000);
        program.reset();
        JobTest::TearDown();
    }

    // Starts the program and waits until its first pass holds a job file at
    // the gate; the tray window.
    HWND StartAndHoldFirstJob() {
        program = std::make_unique<RunningProgram>();
        HWND tray = nullptr;
        if (!program->Started() || !WaitUntil([&] { return (tray = program->TrayWindow()) != nullptr; }, 30000))
            return nullptr;
        return WaitUntil([&] { return Conversions() == 1; }, 60000) ? tray : nullptr;
    }
    std::string Job(int i) const { return jobs / ("job" + std::to_string(i) + ".job"); }
    void Release(int count) const { ReleaseSemaphore(gate.get(), count, nullptr); }
    // Conversions that have reached the gate, of every job file together.
    int Conversions() const {
        int count = 0;
        for (int i = 0; i < kJobs; ++i) {
            const std::string gated = ReadTextFile(Job(i) + ".gated");
            count += static_cast<int>(std::count(gated.begin(), gated.end(), '\n'));
        }
        return count;
    }
    int Made() const {
        int count = 0;
        for (int i = 0; i < kJobs; ++i) count += FileExists(ChangeFileExt(Job(i), ".kpl")) ? 1 : 0;
        return count;
    }
    // The system's question before the session ends, asked while the first
    // job file is held; the answer, or no answer at all.
    std::optional<LRESULT> AskToEndSessionWhileTheFirstJobFileIsLetThrough(HWND tray) const {
        SentMessage query(tray, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        // The question must be waiting for the program before the held job
        // file goes on, or the program meets it only inside the next one.
        if (!WaitUntil([&] { return query.Sending(); })) return std::nullopt;
        Release(1);
        if (!WaitUntil([&] { return query.Done(); }, 35000) || !query.Answered()) return std::nullopt;
        return query.Result();
    }
    static void EndSession(HWND tray, bool ends) {
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutA(tray, WM_ENDSESSION, ends, ENDSESSION_LOGOFF, SMTO_NORMAL, WaitBound(10000), &result));
    }
    bool Ended(DWORD timeoutMs = 30000) const {
        return WaitForSingleObject(program->Process(), WaitBound(timeoutMs)) == WAIT_OBJECT_0;
    }

    TempDir libraries, jobs;
    std::string gateName;
    UniqueKernelHandle gate;
    std::unique_ptr<RunningProgram> program;
};

// The visible popup menu of a process, if any.
HWND MenuOf(HANDLE process) {
    HWND menu = FindWindowA("#32768", nullptr);
    DWORD owner = 0;
    if (menu) GetWindowThreadProcessId(menu, &owner);
    return menu && IsWindowVisible(menu) && owner == GetProcessId(process) ? menu : nullptr;
}

TEST_F(LongPassTest, TheTrayMenuOpensBetweenTwoJobFilesAndThePassGoesOnAfterIt) {
    const HWND tray = StartAndHoldFirstJob();
    ASSERT_NE(tray, nullptr);
    PostMessageA(tray, WM_TRAYICON, 0, WM_RBUTTONDOWN);
    Release(1);
    // Every later job file waits at the gate: the menu can only open between
    // the first and the second.
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = MenuOf(program->Process())) != nullptr; }, 20000));
    EXPECT_EQ(Made(), 1);
    EXPECT_EQ(Conversions(), 1);
    PostMessageA(tray, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return MenuOf(program->Process()) == nullptr; }));

    Release(1000);
    EXPECT_TRUE(WaitUntil([&] { return Made() == kJobs; }, 60000));
    // The ticks handled inside the pass started no second pass: each job file
    // was converted once.
    EXPECT_EQ(Conversions(), kJobs);
}

TEST_F(LongPassTest, AClosedTrayFormEndsThePassBeforeItsNextJobFileAndTheProgram) {
    const HWND tray = StartAndHoldFirstJob();
    ASSERT_NE(tray, nullptr);
    // As the installer closes the program before it replaces it.
    PostMessageA(tray, WM_CLOSE, 0, 0);
    Release(1);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Made(), 1);
    EXPECT_EQ(Conversions(), 1);
}

TEST_F(LongPassTest, TheEndOfTheSessionEndsThePassBeforeItsNextJobFileAndThenTheProgram) {
    const HWND tray = StartAndHoldFirstJob();
    ASSERT_NE(tray, nullptr);
    // The program does not stand in the way of the sign-out.
    ASSERT_EQ(AskToEndSessionWhileTheFirstJobFileIsLetThrough(tray), TRUE);
    EndSession(tray, true);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Made(), 1);
    EXPECT_EQ(Conversions(), 1);
}

TEST_F(LongPassTest, AnEndOfTheSessionCalledOffLetsTheWatchingGoOn) {
    const HWND tray = StartAndHoldFirstJob();
    ASSERT_NE(tray, nullptr);
    ASSERT_EQ(AskToEndSessionWhileTheFirstJobFileIsLetThrough(tray), TRUE);
    EndSession(tray, false);
    Release(1000);
    EXPECT_TRUE(WaitUntil([&] { return Made() == kJobs; }, 60000));
    EXPECT_EQ(Conversions(), kJobs);
    EXPECT_EQ(WaitForSingleObject(program->Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(OwnsTrayIcon(tray));
}

// The visible box of a process, if any.
HWND BoxOf(const RunningProgram& program) {
    for (HWND window : program.Windows("Halvorn"))
        if (IsWindowVisible(window)) return window;
    return nullptr;
}

TEST_F(LongPassTest, ASecondStartWhileTheRunningCopyConvertsWaitsWithoutABoxAndHandsItsRequestOver) {
    const HWND tray = StartAndHoldFirstJob();
    ASSERT_NE(tray, nullptr);
    // The running copy is inside a conversion that takes far longer than the
    // few seconds a copy has to answer: it is at work, not hung.
    RunningProgram second("DefineFolders");
    ASSERT_TRUE(second.Started());
    EXPECT_FALSE(WaitUntil([&] { return BoxOf(second) != nullptr; }, 10000));
    EXPECT_EQ(WaitForSingleObject(second.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    Release(1000);
    EXPECT_EQ(WaitForSingleObject(second.Process(), WaitBound(30000)), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitUntil([&] {
        const HWND configuration = program->ConfigurationWindow();
        return configuration && IsWindowVisible(configuration);
    }));
    EXPECT_EQ(program->TrayWindow(), tray);
}

// Holds every thread of a process still, as a program that hangs.
class HeldStill {
public:
    explicit HeldStill(DWORD processId) {
        const UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
        THREADENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
            if (entry.th32OwnerProcessID != processId) continue;
            UniqueKernelHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
            if (thread && SuspendThread(thread.get()) != static_cast<DWORD>(-1)) threads_.push_back(std::move(thread));
        }
    }
    ~HeldStill() {
        for (const auto& thread : threads_) ResumeThread(thread.get());
    }
    bool Holds() const { return !threads_.empty(); }

private:
    std::vector<UniqueKernelHandle> threads_;
};

TEST_F(LongPassTest, ASecondStartSaysSoWhenTheRunningCopyHangs) {
    // No job file, and no pass due: the running copy idles, and then hangs
    // outside any pass (a pass every second may be under way on a slow
    // machine, and a copy at work is waited for).
    for (int i = 0; i < kJobs; ++i) DeleteFileA(Job(i).c_str());
    SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 3600);
    program = std::make_unique<RunningProgram>();
    HWND tray = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tray = program->TrayWindow()) != nullptr; }, 30000));
    program->WaitForMessageLoop(tray);
    {
        const HeldStill hung(GetProcessId(program->Process()));
        ASSERT_TRUE(hung.Holds());
        RunningProgram second("DefineFolders");
        ASSERT_TRUE(second.Started());
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = BoxOf(second)) != nullptr; }, 30000));
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
        const std::string shown = text;
        EXPECT_NE(shown.find("Halvorn is already running but does not answer."), std::string::npos) << shown;
        EXPECT_NE(shown.find("end Halvorn.exe in the Task Manager"), std::string::npos) << shown;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(WaitForSingleObject(second.Process(), WaitBound(20000)), WAIT_OBJECT_0);
    }
    // Answering again, the running copy takes the next start's request.
    RunningProgram third("DefineFolders");
    ASSERT_TRUE(third.Started());
    EXPECT_EQ(WaitForSingleObject(third.Process(), WaitBound(30000)), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitUntil([&] {
        const HWND configuration = program->ConfigurationWindow();
        return configuration && IsWindowVisible(configuration);
    }));
}

TEST_F(LongPassTest, ASecondStartWhileTheRunningCopyEndsRunsOnceItHasGone) {
    const HWND tray = StartAndHoldFirstJob();
    ASSERT_NE(tray, nullptr);
    // As an installer closes the program and starts the new one at once: the
    // close request waits in the queue of the copy at work.
    PostMessageA(tray, WM_CLOSE, 0, 0);
    RunningProgram next;
    ASSERT_TRUE(next.Started());
    Release(1);
    EXPECT_TRUE(Ended());
    HWND nextTray = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (nextTray = next.TrayWindow()) != nullptr; }, 60000));
    EXPECT_EQ(WaitForSingleObject(next.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // The new copy watches: it converts the job files the first one left.
    Release(1000);
    EXPECT_TRUE(WaitUntil([&] { return Made() == kJobs; }, 60000));
}

}  // namespace
