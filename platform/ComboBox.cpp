/*
 * Wraps the system's drop-down list; the window holds the items and the selection, and each call
 * reads or changes them by message. The one event, OnExit, fires when the box loses the focus. A
 * change of DPI is handled apart from other controls because the window's height stands for the
 * open list.
 */
#include "platform/ComboBox.h"
#include "platform/Form.h"

// The 200 extra design pixels are room for the open list: a box given a height of 21 is created
// 221 high.
TComboBox::TComboBox(TForm& parent, const TBounds& bounds, bool visible)
    : TControl(parent, "COMBOBOX", "", (visible ? WS_VISIBLE : 0) | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
               {bounds.Left, bounds.Top, bounds.Width, bounds.Height + 200}) {}

void TComboBox::Command(WORD code) {
    if (code == CBN_KILLFOCUS) Fire(OnExit);
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    // Clearing first makes the new items replace the old ones; it also drops the selection.
    SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
    for (const auto& item : items) SendMessageA(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

std::vector<std::string> TComboBox::Items() const {
    std::vector<std::string> items;
    LRESULT count = SendMessageA(Handle(), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageA(Handle(), CB_GETLBTEXTLEN, i, 0);
        // CB_GETLBTEXT writes a terminating null that the reported length leaves out, hence one
        // more place here and the resize after it.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(Handle(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        items.push_back(text);
    }
    return items;
}

int TComboBox::ItemIndex() const noexcept { return static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0)); }

// An index of -1 clears the selection.
void TComboBox::SetItemIndex(int index) { SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TComboBox::ChangeDpi(const TForm& form) {
    // The window is as high as the open list; the closed box takes the
    // height its font gives it.
    RECT open{};
    SendMessageA(Handle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&open));
    TBounds bounds = Bounds();
    bounds.Height = open.bottom - open.top;
    // Rescaled needs the old DPI, so SetDpi must come after it.
    SetBounds(Rescaled(bounds, Dpi(), form.Dpi()));
    SetDpi(form.Dpi());
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), TRUE);
}
