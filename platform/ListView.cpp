/*
 * Drives a report-mode list view by messages and keeps no copy of its rows: count, texts,
 * selection and focus are read from the control on each call. What the user does comes back
 * through Notify, which turns the control's notices into the On... callbacks. A window procedure
 * placed in front of the control's own changes just one answer, the one about Enter, so that the
 * key arrives at Notify as NM_RETURN. The constructor installs that procedure last and the
 * destructor takes it out again.
 */
#include "platform/ListView.h"
#include <commctrl.h>
#include "platform/Application.h"
#include "platform/Form.h"

namespace {
// The longest cell text read back at once; a longer one is read again whole.
constexpr int kFirstReadLength = 1024;
}  // namespace

TListView::TListView(TForm& parent, const TBounds& bounds, const std::vector<TListColumn>& columns)
    : TControl(parent, WC_LISTVIEWA, "",
               WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, bounds,
               WS_EX_CLIENTEDGE) {
    const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER;
    // The first value is the mask of bits to change and the second their new state, so other
    // extended styles stay as they are.
    SendMessageA(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    for (size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(columns[i].Caption.c_str());
        column.cx = Scaled(columns[i].Width);
        column.iSubItem = static_cast<int>(i);
        SendMessageA(Handle(), LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    // In a form the dialog manager takes Enter for the default button; the
    // list asks for it, so that Enter opens the focused row as a double-click
    // does.
    listProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TListView::SubclassProc)));
}

// Puts the control's own procedure back, so that messages arriving after the object is gone no
// longer pass through SubclassProc. IsWindow covers the case where the window went first.
TListView::~TListView() {
    // The window outlives the object until its form goes.
    if (listProc_ && IsWindow(Handle()))
        SetWindowLongPtrA(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc_));
}

LRESULT CALLBACK TListView::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* list = dynamic_cast<TListView*>(TControl::FromHandle(window));
    // When the handle leads to no TListView, the window class's procedure stands in, so a message
    // still reaches the control's code.
    const WNDPROC listProc =
        list ? list->listProc_ : reinterpret_cast<WNDPROC>(GetClassLongPtrA(window, GCLP_WNDPROC));
    // The control answers first; the Enter flag is then added to its answer, which keeps the keys
    // it asks for itself, such as the arrows.
    LRESULT result = CallWindowProcA(listProc, window, message, wParam, lParam);
    // The dialog manager passes a MSG when it asks about one particular key, and null when it asks
    // in general. Only a question about Enter gets the extra flag, so Tab and Escape keep their
    // usual meaning in the form.
    if (message == WM_GETDLGCODE && lParam) {
        const auto* asked = reinterpret_cast<const MSG*>(lParam);
        if ((asked->message == WM_KEYDOWN || asked->message == WM_CHAR) && asked->wParam == VK_RETURN)
            result |= DLGC_WANTMESSAGE;
    }
    return result;
}

int TListView::RowCount() const noexcept { return static_cast<int>(SendMessageA(Handle(), LVM_GETITEMCOUNT, 0, 0)); }

// The insert message takes the first cell only, so the others follow one by one. They go to the
// index the control returns, not to row: with three rows, an insert at 10 lands at 3. An empty
// cells vector still makes a row, with a blank first cell.
void TListView::InsertRow(int row, const std::vector<std::string>& cells) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<char*>(cells.empty() ? "" : cells[0].c_str());
    const int inserted = static_cast<int>(SendMessageA(Handle(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (inserted < 0) return;
    for (size_t column = 1; column < cells.size(); ++column) {
        LVITEMA sub{};
        sub.iSubItem = static_cast<int>(column);
        sub.pszText = const_cast<char*>(cells[column].c_str());
        SendMessageA(Handle(), LVM_SETITEMTEXTA, inserted, reinterpret_cast<LPARAM>(&sub));
    }
}

void TListView::DeleteRow(int row) { SendMessageA(Handle(), LVM_DELETEITEM, row, 0); }

void TListView::Clear() { SendMessageA(Handle(), LVM_DELETEALLITEMS, 0, 0); }

// The control reports how many characters it copied, not how many there are, so a full buffer is
// ambiguous. With room for 1024, a length of 1022 is accepted, while 1023 may be a cut text and is
// read again with 4096, then 16384 and so on.
std::string TListView::Cell(int row, int column) const {
    for (int room = kFirstReadLength;; room *= 4) {
        std::string text(static_cast<size_t>(room), '\0');
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = room;
        const auto length = static_cast<int>(
            SendMessageA(Handle(), LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item)));
        // A text that filled the room may have been cut.
        if (length < room - 1) {
            text.resize(static_cast<size_t>(length > 0 ? length : 0));
            return text;
        }
    }
}

int TListView::ColumnWidth(int column) const noexcept {
    return static_cast<int>(SendMessageA(Handle(), LVM_GETCOLUMNWIDTH, column, 0));
}

// Each search starts after the row it is given, so -1 includes row 0. With rows 1 and 4 selected
// the steps are -1, 1, 4, then -1 again, which ends the loop with the rows in ascending order.
std::vector<int> TListView::SelectedRows() const {
    std::vector<int> rows;
    for (int row = -1;;) {
        row = static_cast<int>(SendMessageA(Handle(), LVM_GETNEXTITEM, row, LVNI_SELECTED));
        if (row < 0) return rows;
        rows.push_back(row);
    }
}

int TListView::SelectedCount() const noexcept {
    return static_cast<int>(SendMessageA(Handle(), LVM_GETSELECTEDCOUNT, 0, 0));
}

bool TListView::RowSelected(int row) const noexcept {
    return SendMessageA(Handle(), LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
}

void TListView::SetRowSelected(int row, bool selected) {
    LVITEMA item{};
    // The mask limits the change to the selected bit; the focus stays where it is. The control
    // sends LVN_ITEMCHANGED for changes made this way too, not just for the user's.
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageA(Handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// Row -1 stands for every row.
void TListView::SelectAll() { SetRowSelected(-1, true); }

int TListView::FocusedRow() const noexcept {
    return static_cast<int>(SendMessageA(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// Moves the focus without selecting the row, then scrolls until the row is wholly visible; FALSE
// means that a partly visible one is not enough.
void TListView::SetFocusedRow(int row) {
    LVITEMA item{};
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    SendMessageA(Handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    SendMessageA(Handle(), LVM_ENSUREVISIBLE, row, FALSE);
}

RECT TListView::RowRect(int row) const noexcept {
    RECT rect{};
    // The left field is also an input here: it tells the control which rectangle is wanted, and
    // the answer then overwrites it.
    rect.left = LVIR_BOUNDS;
    SendMessageA(Handle(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

// Returns true for the notices dealt with here, with result set to 0, and false for the rest,
// leaving result untouched.
bool TListView::Notify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
    // A double-click names the row it hit; Enter stands for the focused row.
    // The activation notice that follows both does not say which row Enter
    // meant on every system.
    case NM_DBLCLK:
    case NM_RETURN: {
        // A double-click on empty space gives -1, as does Enter with no focused row; neither calls
        // OnActivate.
        const int row = header->code == NM_DBLCLK ? reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem : FocusedRow();
        if (row >= 0 && OnActivate) Application().Guard([&] { OnActivate(row); });
        result = 0;
        return true;
    }
    case LVN_KEYDOWN: {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
        if (OnKeyDown) Application().Guard([&] { OnKeyDown(key); });
        result = 0;
        return true;
    }
    case LVN_ITEMCHANGED: {
        // The XOR keeps the bits that differ. Going from focused (1) to focused and selected (3)
        // leaves 2, the selected bit, and fires; going from 2 to 3 leaves 1, a mere focus change,
        // and does not. Moving the selection from one row to another changes two rows and can fire
        // twice.
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            Fire(OnSelectionChange);
        result = 0;
        return true;
    }
    default: return false;
    }
}

// The column count comes from the header control inside the list, as that is where the columns can
// be counted.
void TListView::ChangeDpi(const TForm& form) {
    // The widths as they are now, the user's own included, at the new DPI.
    const int columns = static_cast<int>(
        SendMessageA(reinterpret_cast<HWND>(SendMessageA(Handle(), LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
    std::vector<int> widths;
    // This must run before the base class's ChangeDpi, while Dpi() is still the old value the
    // widths belong to. A column of 150 pixels at 96 DPI becomes 225 at 144.
    for (int column = 0; column < columns; ++column)
        widths.push_back(RescaleForDpi(ColumnWidth(column), Dpi(), form.Dpi()));
    TControl::ChangeDpi(form);
    for (int column = 0; column < columns; ++column)
        SendMessageA(Handle(), LVM_SETCOLUMNWIDTH, column, MAKELPARAM(widths[static_cast<size_t>(column)], 0));
}
