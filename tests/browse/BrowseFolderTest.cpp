// The folder browser: its settings and what it hands the shell, through the
// recording modal host, and the real shell dialog under Wine, played by a
// second thread as a user would.
#include <windows.h>
#include <commctrl.h>
#include <atomic>
#include <functional>
#include <string>
#include <vector>
#include "browse/BrowseFolder.h"
#include "browse/PathShortening.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "support/ModalWindowUser.h"
#include "support/TestSupport.h"

namespace {

// The browse dialog's own controls.
constexpr int kTitleId = 0x3742;
constexpr int kStatusId = 0x3743;
constexpr int kTreeId = 0x3741;

bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

std::string WithoutTrailingDelimiter(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// ---- Settings and the recorded dialog -------------------------------------

class BrowseFolderTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        Application().CreateForm(mainForm_, TFormParams{"Main"});
    }
    TForm* mainForm_ = nullptr;
};

TEST_F(BrowseFolderTest, StartsWithTheDeclaredDefaults) {
    TBrowseFolder browse(nullptr);
    EXPECT_EQ(browse.Directory, "");
    EXPECT_EQ(browse.Title, "");
    EXPECT_TRUE(browse.Flags.Empty());
    EXPECT_FALSE(browse.ShowPathInStatusArea);
    EXPECT_EQ(browse.RootFolder, foDesktopExpanded);
    EXPECT_FALSE(browse.CustomButtonVisible);
    EXPECT_TRUE(browse.CustomButtonEnabled());
    EXPECT_EQ(browse.CustomButtonCaption(), "");
    EXPECT_EQ(browse.CustomButtonWidth(), 75);
    EXPECT_FALSE(browse.SyncCustomButton);
    EXPECT_FALSE(browse.OnInitialized || browse.OnSelectionChanged || browse.OnCustomButtonClick);
    EXPECT_EQ(browse.SelectedPath(), "");
    EXPECT_EQ(browse.CustomButtonHandle(), nullptr);
}

TEST_F(BrowseFolderTest, AWidthOfZeroOrLessStandsForTheDefault) {
    TBrowseFolder browse(nullptr);
    for (auto [set, stored] : {std::pair{-5, 75}, {0, 75}, {120, 120}, {1, 1}}) {
        browse.SetCustomButtonWidth(set);
        EXPECT_EQ(browse.CustomButtonWidth(), stored) << set;
    }
}

TEST_F(BrowseFolderTest, WithoutAnOpenDialogTheSettersOnlyStore) {
    TBrowseFolder browse(nullptr);
    browse.SetCustomButtonCaption("Extra");
    browse.SetCustomButtonEnabled(false);
    EXPECT_EQ(browse.CustomButtonCaption(), "Extra");
    EXPECT_FALSE(browse.CustomButtonEnabled());
    EXPECT_EQ(browse.CustomButtonHandle(), nullptr);
}

TEST_F(BrowseFolderTest, EachFlagStandsForItsShellOptionAndTheSetForTheirUnion) {
    const std::vector<std::pair<TBrowseInfoFlags, UINT>> table = {
        {bfFileSysDirsOnly, 0x0001},   {bfDontGoBelowDomain, 0x0002}, {bfStatusText, 0x0004},
        {bfFileSysAncestors, 0x0008},  {bfBrowseForComputer, 0x1000}, {bfBrowseForPrinter, 0x2000},
    };
    for (auto [flag, value] : table) {
        EXPECT_EQ(BrowseInfoFlagBits({flag}), value) << int(flag);
        EXPECT_EQ(TBrowseInfoFlagSet({flag}).Bits(), 1u << flag);
    }
    EXPECT_EQ(BrowseInfoFlagBits({}), 0u);
    EXPECT_EQ(BrowseInfoFlagBits({bfFileSysDirsOnly, bfStatusText, bfBrowseForPrinter}), 0x2005u);
}

TEST_F(BrowseFolderTest, EachRootStandsForItsShellFolder) {
    const std::vector<std::uint32_t> expected = {0x00, kNoShellFolder, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                                 0x09, 0x0A,           0x0B, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    ASSERT_EQ(kShellFolderIds.size(), expected.size());
    for (std::size_t ordinal = 0; ordinal < expected.size(); ++ordinal)
        EXPECT_EQ(kShellFolderIds[ordinal], expected[ordinal]) << ordinal;
}

// As the configuration window uses it: no flags, no root, no title, no extra button.
TEST_F(BrowseFolderTest, TheConfigurationWindowsSettingsReachTheShellAsTheyAre) {
    TForm* owner = nullptr;
    Application().CreateForm(owner, TFormParams{"Folders"});
    TBrowseFolder browse(owner);
    browse.ShowPathInStatusArea = true;  // without bfStatusText it adds nothing
    browse.Directory = "C:\\Jobs";
    EXPECT_FALSE(browse.Execute());
    ASSERT_EQ(messages->Browsed.size(), 1u);
    EXPECT_EQ(messages->Browsed[0].Owner, owner->Handle());
    EXPECT_EQ(messages->Browsed[0].Flags, 0u);
    EXPECT_FALSE(messages->Browsed[0].HasRoot);
    EXPECT_EQ(messages->Browsed[0].Title, "");
    EXPECT_EQ(browse.Directory, "C:\\Jobs");
}

TEST_F(BrowseFolderTest, WithoutAnOwnerTheMainFormOwnsTheDialogAndARootIsLookedUp) {
    TBrowseFolder browse(nullptr);
    browse.Title = "Choose a job folder";
    browse.Flags = {bfFileSysDirsOnly, bfStatusText};
    browse.RootFolder = foMyComputer;
    browse.Execute();
    ASSERT_EQ(messages->Browsed.size(), 1u);
    EXPECT_EQ(messages->Browsed[0].Owner, mainForm_->Handle());
    EXPECT_EQ(messages->Browsed[0].Flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT));
    EXPECT_TRUE(messages->Browsed[0].HasRoot);
    EXPECT_EQ(messages->Browsed[0].Title, "Choose a job folder");
}

TEST_F(BrowseFolderTest, AConfirmedFolderBecomesDirectory) {
    TempDir temp;
    const std::string jobs = temp / "Jobs";
    MakeDirectory(jobs);
    TBrowseFolder browse(nullptr);
    messages->BrowseAnswer = jobs;
    EXPECT_TRUE(browse.Execute());
    EXPECT_TRUE(SamePath(browse.Directory, jobs)) << browse.Directory;
    EXPECT_EQ(browse.SelectedPath(), browse.Directory);
}

// ---- The real shell dialog -------------------------------------------------

BOOL CALLBACK FindDialogProc(HWND window, LPARAM data) {
    char windowClass[16] = {};
    GetClassNameA(window, windowClass, sizeof(windowClass));
    if (std::string(windowClass) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
    }
    return TRUE;
}

HTREEITEM FindChildItemWhere(HWND tree, HTREEITEM parent, const std::function<bool(const std::string&)>& shows) {
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        char text[260] = {};
        TVITEMA tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof(text);
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        if (shows(text)) return item;
    }
    return nullptr;
}

HTREEITEM FindChildItem(HWND tree, HTREEITEM parent, const std::string& caption) {
    return FindChildItemWhere(tree, parent, [&](const std::string& text) { return text == caption; });
}

// The item of a folder on a local drive, found as a user finds it: from
// "My Computer" down, opening each folder on the way; null where one is not
// shown. A drive shows as its label and its letter, as in "System (C:)".
HTREEITEM OpenTreeAlongPath(HWND tree, const std::string& path) {
    std::vector<std::string> parts;
    SplitPath(path, "\\", parts);
    if (parts.size() < 2 || parts[0].size() != 2 || parts[0][1] != ':') return nullptr;
    HTREEITEM item = FindChildItem(tree, FindChildItem(tree, nullptr, "Desktop"), "My Computer");
    const std::string driveEnd = " (" + parts[0] + ")";
    auto isDrive = [&](const std::string& text) {
        return text.size() >= driveEnd.size() && SamePath(text.substr(text.size() - driveEnd.size()), driveEnd);
    };
    for (std::size_t part = 0; item && part < parts.size(); ++part) {
        if (parts[part].empty()) continue;
        auto isFolder = [&](const std::string& text) { return SamePath(text, parts[part]); };
        SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        item = part == 0 ? FindChildItemWhere(tree, item, isDrive) : FindChildItemWhere(tree, item, isFolder);
    }
    return item;
}

// Plays the user of the dialog that Execute opens on this thread.
class DialogUser : public ModalWindowUser {
public:
    explicit DialogUser(std::function<void(HWND)> script)
        : ModalWindowUser(
              [owner = GetCurrentThreadId()] {
                  HWND dialog = nullptr;
                  EnumThreadWindows(owner, FindDialogProc, reinterpret_cast<LPARAM>(&dialog));
                  return dialog;
              },
              std::move(script)) {}
};

// The two-second step of the time stamps that Wine's shell item IDs carry.
DWORD TwoSecondStep(const FILETIME& time) {
    WORD date = 0, clock = 0;
    FileTimeToDosDateTime(&time, &date, &clock);
    return MAKELONG(clock, date);
}

FILETIME LastAccessOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastAccessTime;
}

void Press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

// What the dialog showed when it had just opened, seen from inside it.
struct Opening {
    std::vector<std::string> Selections;  // paths of the selection changes so far
    HWND Foreground = nullptr;
    RECT ForegroundRect{};
    RECT DialogRect{};
};

class RealBrowseDialogTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        previous_ = Application().SetModalHost(std::make_unique<TSystemModalHost>());
        Application().CreateForm(owner_, TFormParams{"Folders", 500, 400});
        owner_->Show();
        jobs_ = WithoutTrailingDelimiter(temp_ / "Jobs");
        MakeDirectory(jobs_);
    }
    void TearDown() override {
        Application().SetModalHost(std::move(previous_));
        HalvornTest::TearDown();
    }

    // Watches one Execute: every selection change and the state at opening.
    void Watch(TBrowseFolder& browse) {
        selections_.clear();
        okStates_.clear();
        pathless_ = 0;
        jobsSelected_ = false;
        initialized_ = false;
        opening_ = {};
        // The handler runs after the OK button has been set for the new item.
        browse.OnSelectionChanged = [this](TBrowseFolder&, HWND dialog, PCIDLIST_ABSOLUTE, const std::string& path) {
            selections_.push_back(path);
            okStates_.push_back(OkEnabled(dialog));
            if (path.empty()) ++pathless_;
            if (SamePath(path, jobs_)) jobsSelected_ = true;
        };
        browse.OnInitialized = [this](TBrowseFolder&, HWND dialog) {
            opening_.Selections = selections_;
            opening_.Foreground = GetForegroundWindow();
            GetWindowRect(opening_.Foreground, &opening_.ForegroundRect);
            GetWindowRect(dialog, &opening_.DialogRect);
            initialized_ = true;
        };
    }

    std::unique_ptr<TModalHost> previous_;
    TForm* owner_ = nullptr;
    TempDir temp_;
    std::string jobs_;
    std::vector<std::string> selections_;
    std::vector<bool> okStates_;
    std::atomic<int> pathless_{0};
    // The job folder was selected in the dialog, by the dialog or the user.
    std::atomic<bool> jobsSelected_{false};
    // The dialog has made its opening selection: a user's selection made
    // before that may be lost in it.
    std::atomic<bool> initialized_{false};
    Opening opening_;
};

TEST_F(RealBrowseDialogTest, AnExistingDirectoryIsPreselectedAndOkReturnsIt) {
    TBrowseFolder browse(owner_);
    browse.Directory = jobs_;
    browse.Title = "Choose a job folder";
    browse.Flags = {bfStatusText};
    browse.ShowPathInStatusArea = true;
    Watch(browse);
    std::string title, status;
    HWND dialogOwner = nullptr;
    bool okWasEnabled = false, preselected = false;
    DialogUser user([&](HWND dialog) {
        // The user looks at the dialog once it shows the folder selected.
        preselected = PollUntil([&] { return jobsSelected_.load(); });
        okWasEnabled = PollUntil([&] { return OkEnabled(dialog); });
        title = TextOf(GetDlgItem(dialog, kTitleId));
        status = TextOf(GetDlgItem(dialog, kStatusId));
        dialogOwner = GetWindow(dialog, GW_OWNER);
        Press(dialog, IDOK);
    });
    const bool chosen = browse.Execute();
    user.Join();
    ASSERT_TRUE(user.FoundWindow());
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(SamePath(browse.Directory, jobs_)) << browse.Directory;
    EXPECT_EQ(browse.SelectedPath(), browse.Directory);

    EXPECT_TRUE(preselected);
    ASSERT_FALSE(selections_.empty());
    EXPECT_TRUE(SamePath(selections_.back(), jobs_)) << selections_.back();
    EXPECT_TRUE(okStates_.back());
    EXPECT_TRUE(okWasEnabled);
    EXPECT_EQ(title, "Choose a job folder");
    EXPECT_EQ(status, ShortenPath(browse.Directory, "\\", "...", 35));
    EXPECT_EQ(dialogOwner, owner_->Handle());

    // Placed over the window in front: centred across, a quarter down.
    EXPECT_EQ(opening_.Foreground, owner_->Handle());
    const RECT& f = opening_.ForegroundRect;
    const RECT& d = opening_.DialogRect;
    EXPECT_EQ(d.left, f.left + (f.right - f.left) / 2 - (d.right - d.left) / 2);
    EXPECT_EQ(d.top, f.top + (f.bottom - f.top) / 4);
}

// The folder holding the job folder has changed (the job folder was made in
// it) and has not been read since; once the clock is past the two seconds of
// its last access, the dialog's look-up of the path moves that time on.
TEST_F(RealBrowseDialogTest, AFolderIsPreselectedAlsoWhenAFolderOnItsWayChangedSinceItWasLastRead) {
    const DWORD accessed = TwoSecondStep(LastAccessOf(WithoutTrailingDelimiter(temp_.Path())));
    ASSERT_TRUE(PollUntil([&] {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        return TwoSecondStep(now) != accessed;
    }));
    TBrowseFolder browse(owner_);
    browse.Directory = jobs_;
    Watch(browse);
    bool preselected = false;
    DialogUser look([&](HWND dialog) {
        preselected = PollUntil([&] { return jobsSelected_.load(); });
        Press(dialog, IDCANCEL);
    });
    EXPECT_FALSE(browse.Execute());
    look.Join();
    ASSERT_TRUE(look.FoundWindow());
    EXPECT_TRUE(preselected);
    ASSERT_FALSE(opening_.Selections.empty());
    EXPECT_TRUE(SamePath(opening_.Selections.back(), jobs_)) << opening_.Selections.back();
    EXPECT_EQ(browse.Directory, jobs_);
}

TEST_F(RealBrowseDialogTest, TheFolderChosenOnceIsPreselectedNextTimeWhileItExists) {
    TBrowseFolder browse(owner_);
    Watch(browse);
    // First time nothing is pre-selected; the user opens the tree down to the
    // folder and clicks it.
    bool picked = false;
    DialogUser pick([&](HWND dialog) {
        PollUntil([&] { return initialized_.load(); });
        HWND tree = GetDlgItem(dialog, kTreeId);
        if (HTREEITEM folder = OpenTreeAlongPath(tree, jobs_))
            SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder));
        picked = PollUntil([&] { return jobsSelected_.load(); });
        PollUntil([&] { return OkEnabled(dialog); });
        Press(dialog, picked ? IDOK : IDCANCEL);
    });
    const bool confirmed = browse.Execute();
    pick.Join();
    ASSERT_TRUE(picked);
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(opening_.Selections.empty() || !SamePath(opening_.Selections.back(), jobs_));
    EXPECT_TRUE(SamePath(browse.Directory, jobs_));

    // Next time it opens there, and Cancel changes nothing.
    const std::string chosen = browse.Directory;
    Watch(browse);
    bool preselected = false;
    DialogUser look([&](HWND dialog) {
        preselected = PollUntil([&] { return jobsSelected_.load(); });
        Press(dialog, IDCANCEL);
    });
    EXPECT_FALSE(browse.Execute());
    look.Join();
    EXPECT_TRUE(preselected);
    ASSERT_FALSE(selections_.empty());
    EXPECT_TRUE(SamePath(selections_.back(), jobs_));
    EXPECT_EQ(browse.Directory, chosen);

    // Once deleted, it is not pre-selected, and Cancel keeps Directory as it was.
    RemoveDirectoryA(jobs_.c_str());
    Watch(browse);
    DialogUser again([&](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_FALSE(browse.Execute());
    again.Join();
    ASSERT_TRUE(again.FoundWindow());
    for (const std::string& path : opening_.Selections) EXPECT_FALSE(SamePath(path, jobs_));
    EXPECT_EQ(browse.Directory, chosen);
}

TEST_F(RealBrowseDialogTest, TheExtraButtonReportsClicksAndFollowsOkForItemsWithoutAPath) {
    TBrowseFolder browse(owner_);
    browse.Directory = jobs_;
    browse.CustomButtonVisible = true;
    browse.SetCustomButtonCaption("Extra");
    browse.SetCustomButtonWidth(120);
    browse.SyncCustomButton = true;
    Watch(browse);
    std::atomic<int> clicks{0};
    browse.OnCustomButtonClick = [&](TBrowseFolder& sender, HWND) {
        ++clicks;
        sender.SetCustomButtonCaption("Pressed");
    };

    struct Seen {
        std::string Caption, CaptionAfterClick;
        RECT Bounds{};
        bool EnabledAtFirst = false, ClickArrived = false, ComputerSelected = false, ButtonOnForComputer = true;
    } seen;
    DialogUser user([&](HWND dialog) {
        HWND button = nullptr;
        if (!PollUntil([&] { return (button = GetDlgItem(dialog, TBrowseFolder::kCustomButtonId)) != nullptr; }))
            return;
        PollUntil([&] { return OkEnabled(dialog); });
        seen.Caption = TextOf(button);
        GetWindowRect(button, &seen.Bounds);
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&seen.Bounds), 2);
        seen.EnabledAtFirst = IsWindowEnabled(button) != FALSE;
        SendMessageA(button, BM_CLICK, 0, 0);
        seen.ClickArrived = PollUntil([&] { return clicks.load() == 1; });
        seen.CaptionAfterClick = TextOf(button);

        // "My Computer" has no file-system path.
        HWND tree = GetDlgItem(dialog, kTreeId);
        HTREEITEM computer = FindChildItem(tree, FindChildItem(tree, nullptr, "Desktop"), "My Computer");
        if (computer) SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(computer));
        seen.ComputerSelected = PollUntil([&] { return pathless_.load() > 0; });
        seen.ButtonOnForComputer = IsWindowEnabled(button) != FALSE;
        Press(dialog, IDCANCEL);
    });
    EXPECT_FALSE(browse.Execute());
    user.Join();
    ASSERT_TRUE(user.FoundWindow());

    EXPECT_EQ(seen.Caption, "Extra");
    EXPECT_EQ(seen.Bounds.left, 12);
    EXPECT_EQ(seen.Bounds.top, 270);
    EXPECT_EQ(seen.Bounds.right - seen.Bounds.left, 120);
    EXPECT_EQ(seen.Bounds.bottom - seen.Bounds.top, 23);
    EXPECT_TRUE(seen.EnabledAtFirst);
    EXPECT_TRUE(seen.ClickArrived);
    EXPECT_EQ(clicks.load(), 1);
    EXPECT_EQ(seen.CaptionAfterClick, "Pressed");
    EXPECT_TRUE(seen.ComputerSelected);
    EXPECT_FALSE(seen.ButtonOnForComputer);
    ASSERT_FALSE(selections_.empty());
    EXPECT_EQ(selections_.back(), "");
    // Wine's dialog enables OK again after the selection change has been
    // handled; what the component did shows while its handler runs.
    EXPECT_FALSE(okStates_.back());
    EXPECT_EQ(browse.SelectedPath(), "");

    // The button went with the dialog; its last state stays stored.
    EXPECT_FALSE(browse.CustomButtonEnabled());
    EXPECT_EQ(browse.CustomButtonHandle(), nullptr);
    EXPECT_TRUE(SamePath(browse.Directory, jobs_));
}

}  // namespace
