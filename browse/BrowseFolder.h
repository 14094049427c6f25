// TBrowseFolder: the shell's folder browse dialog as a component that keeps
// its settings between uses. It pre-selects the last chosen folder while that
// still exists, enables OK only for items with a file-system path and can show
// the shortened path in the status line and an extra push button.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class TForm;

enum TBrowseInfoFlags : std::uint8_t {
    bfFileSysDirsOnly,
    bfDontGoBelowDomain,
    bfStatusText,
    bfFileSysAncestors,
    bfBrowseForComputer,
    bfBrowseForPrinter,
};

// A set of TBrowseInfoFlags in one byte: bit n stands for ordinal n.
class TBrowseInfoFlagSet {
public:
    constexpr TBrowseInfoFlagSet() noexcept = default;
    constexpr TBrowseInfoFlagSet(std::initializer_list<TBrowseInfoFlags> flags) noexcept {
        for (TBrowseInfoFlags flag : flags) Include(flag);
    }
    constexpr void Include(TBrowseInfoFlags flag) noexcept { bits_ = static_cast<std::uint8_t>(bits_ | Bit(flag)); }
    constexpr void Exclude(TBrowseInfoFlags flag) noexcept { bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(flag)); }
    constexpr bool Contains(TBrowseInfoFlags flag) const noexcept { return (bits_ & Bit(flag)) != 0; }
    constexpr bool Empty() const noexcept { return bits_ == 0; }
    constexpr std::uint8_t Bits() const noexcept { return bits_; }

private:
    static constexpr unsigned Bit(TBrowseInfoFlags flag) noexcept { return 1u << flag; }
    std::uint8_t bits_ = 0;
};
static_assert(sizeof(TBrowseInfoFlagSet) == 1);

enum TSHFolders : std::uint8_t {
    foDesktop,
    foDesktopExpanded,
    foPrograms,
    foControlPanel,
    foPrinters,
    foPersonal,
    foFavorites,
    foStartup,
    foRecent,
    foSendto,
    foRecycleBin,
    foStartMenu,
    foDesktopDirectory,
    foMyComputer,
    foNetwork,
    foNetworkNeighborhood,
    foFonts,
    foTemplates,
};
static_assert(sizeof(TSHFolders) == 1);

// The shell's option bit for each flag, by ordinal.
inline constexpr std::array<std::uint32_t, 6> kBrowseInfoFlagValues = {
    BIF_RETURNONLYFSDIRS, BIF_DONTGOBELOWDOMAIN, BIF_STATUSTEXT,
    BIF_RETURNFSANCESTORS, BIF_BROWSEFORCOMPUTER, BIF_BROWSEFORPRINTER,
};
static_assert(kBrowseInfoFlagValues.size() == bfBrowseForPrinter + 1);

// The shell's special folder for each root, by ordinal. The expanded desktop
// has none: its root is left empty, which shows the whole namespace.
inline constexpr std::uint32_t kNoShellFolder = 0xFFFFFFFFu;
inline constexpr std::array<std::uint32_t, 18> kShellFolderIds = {
    CSIDL_DESKTOP,   kNoShellFolder, CSIDL_PROGRAMS,  CSIDL_CONTROLS,         CSIDL_PRINTERS, CSIDL_PERSONAL,
    CSIDL_FAVORITES, CSIDL_STARTUP,  CSIDL_RECENT,    CSIDL_SENDTO,           CSIDL_BITBUCKET, CSIDL_STARTMENU,
    CSIDL_DESKTOPDIRECTORY, CSIDL_DRIVES, CSIDL_NETWORK, CSIDL_NETHOOD,       CSIDL_FONTS,    CSIDL_TEMPLATES,
};
static_assert(kShellFolderIds.size() == foTemplates + 1);

// The shell's options for a set of flags: their bits ORed, nothing else.
UINT BrowseInfoFlagBits(TBrowseInfoFlagSet flags) noexcept;

class TBrowseFolder;
using TBrowserInitializedEvent = std::function<void(TBrowseFolder& Sender, HWND DialogHandle)>;
using TSelectionChangedEvent = std::function<void(TBrowseFolder& Sender, HWND DialogHandle,
                                                  PCIDLIST_ABSOLUTE ItemIDList, const std::string& Directory)>;
using TCustomButtonClickEvent = std::function<void(TBrowseFolder& Sender, HWND DialogHandle)>;

class TBrowseFolder {
public:
    // The owner's window owns the dialog; without an owner the main form does.
    explicit TBrowseFolder(TForm* owner);
    TBrowseFolder(const TBrowseFolder&) = delete;
    TBrowseFolder& operator=(const TBrowseFolder&) = delete;

    // Shows the dialog modally. True when the user confirmed a folder, whose
    // path Directory then holds; otherwise Directory is unchanged.
    bool Execute();

    // Pre-selected by the next Execute when it names an existing folder.
    std::string Directory;
    // Shown above the folder tree.
    std::string Title;
    TBrowseInfoFlagSet Flags;
    // The status line shows only when Flags has bfStatusText.
    bool ShowPathInStatusArea = false;
    TSHFolders RootFolder = foDesktopExpanded;
    bool CustomButtonVisible = false;
    // The extra button's enabled state follows the OK button's.
    bool SyncCustomButton = false;

    // The extra button's settings; while the dialog is open, the enabled
    // state and the caption change the button at once.
    bool CustomButtonEnabled() const noexcept { return customButtonEnabled_; }
    void SetCustomButtonEnabled(bool enabled);
    const std::string& CustomButtonCaption() const noexcept { return customButtonCaption_; }
    void SetCustomButtonCaption(const std::string& caption);
    int CustomButtonWidth() const noexcept { return customButtonWidth_; }
    // A width of 0 or less stands for the default of 75.
    void SetCustomButtonWidth(int width);

    TBrowserInitializedEvent OnInitialized;
    TSelectionChangedEvent OnSelectionChanged;
    TCustomButtonClickEvent OnCustomButtonClick;

    // The path of the item selected in the open dialog (empty for an item
    // without one); after a successful Execute, Directory.
    const std::string& SelectedPath() const noexcept { return selectedPath_; }
    // The extra button, only while the dialog is open.
    HWND CustomButtonHandle() const noexcept { return customButtonHandle_; }

    // Places the dialog centred horizontally over the foreground window, its
    // top a quarter of that window's height below the window's top.
    static void CenterBrowseDialog(HWND dialog);

    static constexpr int kDefaultCustomButtonWidth = 75;
    static constexpr int kCustomButtonId = 255;

private:
    static int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM param, LPARAM data);
    static LRESULT CALLBACK BrowseDialogWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void DialogInitialized(HWND dialog);
    void SelectionChanged(HWND dialog, PCIDLIST_ABSOLUTE item);
    void SelectInitialFolder(HWND dialog, const std::string& folder);
    void CreateCustomButton(HWND dialog);
    HWND OwnerWindow() const noexcept;

    TForm* owner_;
    HWND customButtonHandle_ = nullptr;
    std::string displayNameBuffer_;
    std::string selectedPath_;
    // Counts the shell's selection changes, to see whether one took effect.
    unsigned selectionChanges_ = 0;
    bool customButtonEnabled_ = true;
    std::string customButtonCaption_;
    int customButtonWidth_ = kDefaultCustomButtonWidth;
    // The dialog's own window procedure, which the replacement hands on to.
    WNDPROC dialogProc_ = nullptr;
};
