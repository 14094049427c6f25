/*
 * Shows the record's events in a list, newest on top, and keeps shown_ in step with it: row n of
 * the list is element n of shown_, which activating and copying rely on. Fill rebuilds both when
 * the window is shown or the filter changes; between fills the record's OnAdded leads to
 * EventAdded, which puts one event on top of both. The form holds a reference to the record, which
 * has to outlive it.
 */
#include "app/activity/ActivityForm.h"
#include <vector>
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/ModalHost.h"

namespace {

// The layout at 96 DPI: the list fills the window above a row with the
// filter on the left and the buttons on the right.
constexpr int kClientWidth = 720, kClientHeight = 380;
constexpr int kMargin = 8, kGap = 6;
constexpr int kButtonWidth = 75, kButtonHeight = 25;
constexpr int kCheckWidth = 110, kCheckHeight = 17;
// The smallest client area the window can be sized to.
constexpr int kLeastWidth = 420, kLeastHeight = 200;

// The order of the cells is that of the columns given to lvEvents in the constructor and of
// ActivityColumn.
std::vector<std::string> RowCells(const ActivityEvent& event) {
    return {ActivityTimeText(event.Time), ActivityWhatText(event), event.File, ActivityFolderText(event.Folder)};
}

}  // namespace

TActivityForm::TActivityForm(TActivityRecord& record)
    : TForm(TFormParams{"Halvorn Recent Activity", kClientWidth, kClientHeight,
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN}),
      lvEvents(*this, {kMargin, kMargin, kClientWidth - 2 * kMargin, kClientHeight - 3 * kMargin - kButtonHeight},
               {{"Time", 140}, {"What happened", 280}, {"File", 135}, {"Folder", 120}}),
      chkProblemsOnly(*this, "Problems only",
                      {kMargin, kClientHeight - kMargin - kButtonHeight + (kButtonHeight - kCheckHeight) / 2,
                       kCheckWidth, kCheckHeight}),
      btnCopy(*this, "Copy",
              {kClientWidth - kMargin - 2 * kButtonWidth - kGap, kClientHeight - kMargin - kButtonHeight,
               kButtonWidth, kButtonHeight}),
      btnClose(*this, "Close",
               {kClientWidth - kMargin - kButtonWidth, kClientHeight - kMargin - kButtonHeight, kButtonWidth,
                kButtonHeight}),
      record_(record) {
    lvEvents.OnActivate = [this](int row) { lvEventsActivate(row); };
    lvEvents.OnKeyDown = [this](WORD key) { lvEventsKeyDown(key); };
    lvEvents.OnSelectionChange = [this] { ShowSelectionState(); };
    chkProblemsOnly.OnClick = [this] { chkProblemsOnlyClick(); };
    btnCopy.OnClick = [this] { btnCopyClick(); };
    btnClose.OnClick = [this] { btnCloseClick(); };
    CancelButton = &btnClose;
    // OnAdded holds one handler, so a second form on the same record would take the events away
    // from the first.
    record_.OnAdded = [this](const ActivityEvent& event) { EventAdded(event); };
    btnCopy.SetEnabled(false);
}

// The handler captured this; left in place, the next event added would call into a destroyed form.
TActivityForm::~TActivityForm() { record_.OnAdded = nullptr; }

void TActivityForm::FormShow() { Fill(); }

bool TActivityForm::Shows(const ActivityEvent& event) const {
    return !chkProblemsOnly.Checked() || IsProblem(event.Kind);
}

// Rows hold copies of the events, so they stay valid when the record drops its oldest. The
// selection is not carried over: the newest row gets it.
void TActivityForm::Fill() {
    // Drawn once, when every row is there.
    SendMessageA(lvEvents.Handle(), WM_SETREDRAW, FALSE, 0);
    lvEvents.Clear();
    shown_.clear();
    const auto& events = record_.Events();
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (!Shows(*event)) continue;
        shown_.push_back(*event);
        lvEvents.InsertRow(lvEvents.RowCount(), RowCells(*event));
    }
    // Turning drawing on again does not repaint what changed meanwhile, hence the InvalidateRect.
    SendMessageA(lvEvents.Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(lvEvents.Handle(), nullptr, TRUE);
    // The newest row is where the keyboard starts.
    if (!shown_.empty()) {
        lvEvents.SetFocusedRow(0);
        lvEvents.SetRowSelected(0, true);
    }
    // Called outright for the list left without rows, where no row gets selected and Copy has to
    // be off.
    ShowSelectionState();
}

void TActivityForm::EventAdded(const ActivityEvent& event) {
    // A hidden window is filled anew when it is shown.
    if (!Visible() || !Shows(event)) return;
    shown_.push_front(event);
    lvEvents.InsertRow(0, RowCells(event));
    // The record drops its oldest event past the same limit. With the filter on, fewer rows are
    // shown, so a problem the record has already dropped can stay listed until the next Fill.
    if (shown_.size() > TActivityRecord::kLongest) {
        shown_.pop_back();
        lvEvents.DeleteRow(lvEvents.RowCount() - 1);
    }
}

void TActivityForm::ShowSelectionState() {
    const bool selected = lvEvents.SelectedCount() > 0;
    if (btnCopy.Enabled() != selected) btnCopy.SetEnabled(selected);
}

std::string TActivityForm::SelectedRowsText() const {
    std::string text;
    for (const int row : lvEvents.SelectedRows()) text += ActivityRowText(RowEvent(row)) + "\r\n";
    return text;
}

// Tries the file, then its folder, and shows a message when neither is there. A row outside shown_
// makes RowEvent throw, as it uses at().
void TActivityForm::lvEventsActivate(int row) {
    const ActivityEvent& event = RowEvent(row);
    // A check that stopped concerns no file and no folder.
    if (event.Folder.empty()) return;
    // A watched folder is kept as the user entered it, perhaps without the separator the file name
    // needs before it.
    const std::string folder = IncludeTrailingPathDelimiter(event.Folder);
    if (!event.File.empty() && FileExists(folder + event.File)) {
        Application().ModalHost().ShowInExplorer(folder, event.File);
    } else if (DirectoryExists(folder)) {
        Application().ModalHost().ShowInExplorer(folder, "");
    } else {
        Application().ShowModalMessage("The folder \"" + ActivityFolderText(event.Folder) + "\" cannot be reached.",
                                       Application().Title, MB_OK | MB_ICONWARNING);
    }
}

void TActivityForm::lvEventsKeyDown(WORD key) {
    // GetKeyState is negative while the key is down, so zero or more means Ctrl is not held.
    if (GetKeyState(VK_CONTROL) >= 0) return;
    // Key codes of letters equal their capitals, so Shift and Caps Lock make no difference.
    if (key == 'A') lvEvents.SelectAll();
    if (key == 'C') btnCopyClick();
}

void TActivityForm::chkProblemsOnlyClick() { Fill(); }

void TActivityForm::btnCopyClick() {
    const std::string text = SelectedRowsText();
    // Ctrl+C comes here even while the button is disabled; with nothing selected the clipboard
    // keeps what it has.
    if (text.empty()) return;
    if (!SetClipboardText(Handle(), text))
        Application().ShowModalMessage("The rows cannot be copied: another program holds the clipboard. Try again "
                                       "in a moment.",
                                       Application().Title, MB_OK | MB_ICONWARNING);
}

// The form lives on hidden and EventAdded ignores events meanwhile; FormShow catches up.
void TActivityForm::btnCloseClick() { Hide(); }

// Uses the constructor's arithmetic with scaled sizes. At 96 DPI a client area of 720 by 380 gives
// rowTop 347, a list of 704 by 331, the check box at 351, Copy at 556 and Close at 637.
void TActivityForm::Layout() {
    RECT client;
    GetClientRect(Handle(), &client);
    const int width = client.right, height = client.bottom;
    const int margin = Scaled(kMargin), buttonWidth = Scaled(kButtonWidth), buttonHeight = Scaled(kButtonHeight);
    const int rowTop = height - margin - buttonHeight;
    lvEvents.SetBounds({margin, margin, width - 2 * margin, rowTop - 2 * margin});
    const int checkHeight = Scaled(kCheckHeight);
    chkProblemsOnly.SetBounds({margin, rowTop + (buttonHeight - checkHeight) / 2, Scaled(kCheckWidth), checkHeight});
    btnClose.SetBounds({width - margin - buttonWidth, rowTop, buttonWidth, buttonHeight});
    btnCopy.SetBounds({width - margin - 2 * buttonWidth - Scaled(kGap), rowTop, buttonWidth, buttonHeight});
}

bool TActivityForm::FormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // A minimized window has no client area to speak of, and the list would get a negative width.
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED) {
        Layout();
        result = 0;
        return true;
    }
    // The high word is non-zero while the window is minimized. A child that already has the focus
    // keeps it.
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        // The keyboard works in the list at once; the window itself never
        // holds the focus.
        if (!IsChild(Handle(), GetFocus())) lvEvents.SetFocus();
        result = 0;
        return true;
    }
    if (message == WM_GETMINMAXINFO) {
        // Windows wants the least size of the whole window, so the frame is added to the least
        // client area. That moves left and top below zero: with a frame of 8 on both sides, 0 to
        // 420 becomes -8 to 428, and the width is the difference, 436.
        RECT least{0, 0, Scaled(kLeastWidth), Scaled(kLeastHeight)};
        AdjustWindowRectForDpi(least, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)),
                               static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)), Dpi());
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
        result = 0;
        return true;
    }
    return false;
}
