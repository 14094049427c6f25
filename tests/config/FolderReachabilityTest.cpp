// Rows whose folder cannot be reached show so in grey, with a tip that says
// so; the store is not touched by it. The look-ups run beside the window: a
// folder on a share whose server is off takes Windows its network time-out to
// answer (tens of seconds), where Wine answers at once. A stand-in folder
// whose look-up waits until the test lets it answer takes its place.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include "ConfigTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "help/HelpForm.h"
#include "platform/Application.h"
#include "platform/Files.h"

namespace {

// A folder whose look-up waits at a gate of its own for each time it is
// asked, then answers what held when it was asked.
class SlowFolder {
public:
    static constexpr int kGates = 4;
    const std::string Path = "\\\\survey-server\\jobs\\Area 7";

    SlowFolder() : state_(std::make_shared<State>()) {
        for (auto& gate : state_->Gates) gate.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    }
    ~SlowFolder() { LetAll(); }
    // Stands in for the folder; any other folder is looked up as it is.
    TFolderLookups::LookUp LookUp(DWORD longestMs = 60000) const {
        return [state = state_, path = Path, longestMs](const std::string& folder) {
            if (folder != path) return DirectoryExists(folder);
            const bool reachable = state->Reachable;
            const int call = state->Asked++;
            if (call < kGates) WaitForSingleObject(state->Gates[call].get(), WaitBound(longestMs));
            ++state->Answered;
            return reachable;
        };
    }
    void SetReachable(bool reachable) const { state_->Reachable = reachable; }
    // Lets the look-up asked that time answer.
    void Let(int call) const { SetEvent(state_->Gates[call].get()); }
    void LetAll() const {
        for (int call = 0; call < kGates; ++call) Let(call);
    }
    int Asked() const { return state_->Asked; }
    int Answered() const { return state_->Answered; }

private:
    struct State {
        UniqueKernelHandle Gates[kGates];
        std::atomic<bool> Reachable{false};
        std::atomic<int> Asked{0};
        std::atomic<int> Answered{0};
    };
    std::shared_ptr<State> state_;
};

class FolderReachabilityTest : public ConfigWindowTest {
protected:
    bool ShownUnreachable(int row) {
        const bool greyed = Form().StringGrid.CellGreyed(colFolder, row);
        const std::string& tip = Form().StringGrid.CellTip(colFolder, row);
        EXPECT_EQ(greyed, !tip.empty()) << row;
        if (greyed) {
            EXPECT_EQ(tip, Form().StringGrid.Cells(colFolder, row) + " (cannot be reached)");
        }
        return greyed;
    }
    // The window shown over one entry, the slow folder, whose first look-up
    // has begun.
    void ShowOverSlowFolder(const SlowFolder& slow) {
        StoreEntry("Folder1", slow.Path, 1, 0);
        CreateConfigWindow();
        Form().FolderLookups.Look = slow.LookUp();
        Form().Show();
        ASSERT_TRUE(WaitUntil([&] { return slow.Asked() == 1; }));
    }
    // Until every folder asked about has answered.
    void WaitForAnswers() { ASSERT_TRUE(WaitUntil([this] { return !Form().FolderLookups.Waiting(); })); }
};

TEST_F(FolderReachabilityTest, EachFolderThatCannotBeReachedIsGreyedWithATipAndTheStoreStaysAsItIs) {
    struct Case {
        const char* Name;
        std::string Path;
        bool Reachable;
    };
    TempDir temp;
    MakeDirectory(temp / "Jobs");
    const Case cases[] = {
        {"an existing folder", temp / "Jobs", true},
        {"an existing folder with a separator at its end", temp / "Jobs\\", true},
        {"a missing folder", temp / "Gone", false},
        {"a file, not a folder", temp / "Notes.txt", false},
        {"a drive that is not there", "Q:\\Survey\\Jobs", false},
        {"a share that is not there", "\\\\nosuchserver\\survey\\Jobs", false},
    };
    WriteTextFile(temp / "Notes.txt", "");
    for (size_t i = 0; i < std::size(cases); ++i)
        StoreEntry("Folder" + std::to_string(i + 1), cases[i].Path, 1, 0);
    const std::vector<std::string> before = StoredEntries();
    CreateConfigWindow();
    Form().Show();
    WaitForAnswers();
    EXPECT_TRUE(messages->Shown.empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(Form().StringGrid.Cells(colFolder, row), cases[i].Path);
        EXPECT_EQ(ShownUnreachable(row), !cases[i].Reachable);
    }
    for (int row = static_cast<int>(std::size(cases)) + 1; row < kTableRows; ++row) EXPECT_FALSE(ShownUnreachable(row));
    Form().CloseBtn.Click();
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(StoredEntries(), before);
}

TEST_F(FolderReachabilityTest, AFolderTypedOrBackAgainIsShownAsItIsNow) {
    TempDir temp;
    const std::string jobs = temp / "Jobs";
    StoreEntry("Folder1", jobs, 1, 0);
    CreateConfigWindow();
    Form().Show();
    WaitForAnswers();
    EXPECT_TRUE(ShownUnreachable(1));

    // Typed into the folder cell: the row shows what the new folder is.
    Form().CellEditBox.SetText(temp.Path());
    Form().StringGrid.SetFocus();
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 1), temp.Path());
    WaitForAnswers();
    EXPECT_FALSE(ShownUnreachable(1));
    ClickCell(colFolder, 2);
    Form().CellEditBox.SetText(temp / "Missing");
    Form().StringGrid.SetFocus();
    WaitForAnswers();
    EXPECT_TRUE(ShownUnreachable(2));
    ClickCell(colFolder, 2);
    Form().CellEditBox.SetText("");
    Form().StringGrid.SetFocus();
    WaitForAnswers();
    EXPECT_FALSE(ShownUnreachable(2));

    // The folder is back by the next showing.
    SendMessageA(Form().Handle(), WM_CLOSE, 0, 0);
    MakeDirectory(jobs);
    Form().Show();
    WaitForAnswers();
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 1), jobs);
    EXPECT_FALSE(ShownUnreachable(1));
}

TEST_F(FolderReachabilityTest, AFolderThatAnswersSlowlyHoldsNeitherTheWindowNorTheTrayAndItsRowIsMarkedOnceItAnswers) {
    SlowFolder slow;
    TempDir temp;
    StoreEntry("Folder1", slow.Path, 1, 0);
    StoreEntry("Folder2", temp / "Gone", 1, 0);
    StoreEntry("Folder3", temp.Path(), 0, 1);
    Application().CreateForm(TrayForm);
    Application().CreateForm(HelpDisplayForm);
    CreateConfigWindow();
    // The slow folder answers after a minute at the latest, as a share whose
    // server is off does after the network time-out.
    Form().FolderLookups.Look = slow.LookUp(60000);
    const HWND tray = TrayForm->Handle(), window = Form().Handle();

    // The user clicks the icon; then the tray and the window are sent a
    // message, as the system and other programs do. Each is answered while
    // the slow folder has not answered: within a second on an idle machine;
    // the bound leaves room for a loaded one and stays far below the minute.
    const DWORD bound = WaitBound(5000);
    std::atomic<int> answered{0};
    std::atomic<ULONGLONG> longest{0};
    std::atomic<bool> done{false};
    std::thread user([&] {
        DWORD_PTR result = 0;
        const auto send = [&](HWND to, UINT message, LPARAM lParam) {
            const ULONGLONG sent = GetTickCount64();
            if (SendMessageTimeoutA(to, message, 0, lParam, SMTO_NORMAL, bound, &result)) ++answered;
            longest = std::max<ULONGLONG>(longest, GetTickCount64() - sent);
        };
        send(tray, WM_TRAYICON, WM_LBUTTONDOWN);
        send(tray, WM_NULL, 0);
        send(window, WM_NULL, 0);
        done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 60000));
    user.join();
    EXPECT_EQ(answered, 3);
    std::printf("the tray and the window answered within %u ms\n", static_cast<unsigned>(longest.load()));
    EXPECT_TRUE(Form().Visible());
    EXPECT_EQ(Form().StringGrid.Cells(colFolder, 1), slow.Path);
    // The folders that answer at once are shown; the slow one looks as one
    // that can be reached until it has answered.
    EXPECT_TRUE(WaitUntil([&] { return Form().StringGrid.CellGreyed(colFolder, 2); }));
    EXPECT_EQ(slow.Answered(), 0);
    EXPECT_FALSE(ShownUnreachable(1));
    EXPECT_FALSE(ShownUnreachable(3));
    EXPECT_TRUE(Form().FolderLookups.Waiting());

    // Help and Close answer meanwhile.
    ULONGLONG started = GetTickCount64();
    Form().btnHelp.Click();
    EXPECT_TRUE(HelpDisplayForm->Visible());
    HelpDisplayForm->Hide();
    Form().CloseBtn.Click();
    EXPECT_FALSE(Form().ConfigurationOpen);
    EXPECT_FALSE(Form().Visible());
    const ULONGLONG helpAndClose = GetTickCount64() - started;
    EXPECT_LE(helpAndClose, bound);
    EXPECT_EQ(slow.Answered(), 0);

    // Shown again while the first look-up still waits: at once again.
    started = GetTickCount64();
    Form().Show();
    const ULONGLONG shownAgain = GetTickCount64() - started;
    EXPECT_LE(shownAgain, bound);
    EXPECT_EQ(slow.Answered(), 0);
    std::printf("Help and Close took %u ms, the next showing %u ms\n", static_cast<unsigned>(helpAndClose),
                static_cast<unsigned>(shownAgain));
    // Its answer marks the row when it comes.
    slow.Let(1);
    WaitForAnswers();
    EXPECT_TRUE(ShownUnreachable(1));
    EXPECT_TRUE(ShownUnreachable(2));
    EXPECT_FALSE(ShownUnreachable(3));
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(FolderReachabilityTest, AnAnswerThatComesAfterALaterShowingBeganMarksNoRowOfIt) {
    // Asked while the share is gone; the answer is held.
    SlowFolder slow;
    ShowOverSlowFolder(slow);
    Form().CloseBtn.Click();
    // Back by the next showing, which asks again and hears first.
    slow.SetReachable(true);
    Form().Show();
    ASSERT_TRUE(WaitUntil([&] { return slow.Asked() == 2; }));
    slow.Let(1);
    WaitForAnswers();
    EXPECT_FALSE(ShownUnreachable(1));
    // The first showing's answer, that the share is gone, comes last.
    slow.Let(0);
    ASSERT_TRUE(WaitUntil([&] { return slow.Answered() == 2; }));
    EXPECT_FALSE(WaitUntil([&] { return Form().StringGrid.CellGreyed(colFolder, 1); }, 1000));
    EXPECT_FALSE(ShownUnreachable(1));

    // A folder typed meanwhile is not marked by an answer about the folder
    // the row held before.
    slow.SetReachable(false);
    Form().CloseBtn.Click();
    const int asked = slow.Asked();
    Form().Show();
    ASSERT_TRUE(WaitUntil([&] { return slow.Asked() > asked; }));
    TempDir temp;
    Form().CellEditBox.SetText(temp.Path());
    Form().StringGrid.SetFocus();
    slow.LetAll();
    WaitForAnswers();
    EXPECT_FALSE(ShownUnreachable(1));
}

TEST_F(FolderReachabilityTest, ALookUpThatFailsLeavesItsRowAsOneThatCanBeReached) {
    StoreEntry("Folder1", "C:\\Jobs", 1, 0);
    CreateConfigWindow();
    Form().FolderLookups.Look = [](const std::string&) -> bool { throw std::runtime_error("no answer"); };
    Form().Show();
    WaitForAnswers();
    EXPECT_FALSE(ShownUnreachable(1));
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(FolderReachabilityTest, TheWindowGoesWithoutWaitingForALookUpThatStillHangs) {
    SlowFolder slow;
    ShowOverSlowFolder(slow);
    // The program's end destroys the window: it waits for no look-up.
    const ULONGLONG started = GetTickCount64();
    Application().DestroyForms();
    EXPECT_LE(GetTickCount64() - started, WaitBound(1000));
    EXPECT_EQ(slow.Answered(), 0);
    // The look-up that answers afterwards finds no one to tell.
    slow.Let(0);
    ASSERT_TRUE(WaitUntil([&] { return slow.Answered() == 1; }));
    Application().ProcessMessages();
}

TEST_F(FolderReachabilityTest, TheProgramEndsWellWhileALookUpNeverAnswers) {
    StoreEntry("Folder1", "\\\\survey-server\\jobs", 1, 0);
    EXPECT_EXIT(
        {
            CreateConfigWindow();
            auto asked = std::make_shared<std::atomic<bool>>(false);
            Form().FolderLookups.Look = [asked](const std::string&) {
                *asked = true;
                Sleep(INFINITE);
                return true;
            };
            Form().Show();
            WaitUntil([&] { return asked->load(); });
            Application().DestroyForms();
            std::exit(*asked ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
