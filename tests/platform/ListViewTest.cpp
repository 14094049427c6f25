// The list view wrapper over the common controls' list view: its rows and
// cells, the selection, Enter in a form, and its columns at another DPI.
#include <windows.h>
#include <optional>
#include <string>
#include <vector>
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Clipboard.h"
#include "platform/Form.h"
#include "platform/ListView.h"
#include "support/TestSupport.h"

namespace {

// Gives each test a shown form with a two-column list of four rows, "row 0" to "row 3", and a
// default button that counts its clicks. The controls are optionals because they need the form,
// which exists only once SetUp has run.
class ListViewTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        Application().CreateForm(form_, TFormParams{"List", 400, 240});
        list_.emplace(*form_, TBounds{8, 8, 384, 190}, std::vector<TListColumn>{{"Name", 120}, {"Text", 200}});
        button_.emplace(*form_, "OK", TBounds{317, 206, 75, 25});
        button_->OnClick = [this] { ++defaultClicks_; };
        form_->DefaultButton = &*button_;
        for (int row = 0; row < 4; ++row) List().InsertRow(row, {"row " + std::to_string(row), "text"});
        form_->Show();
    }
    TListView& List() { return *list_; }
    TForm* form_ = nullptr;
    std::optional<TListView> list_;
    std::optional<TButton> button_;
    int defaultClicks_ = 0;
};

TEST_F(ListViewTest, RowsAreInsertedAnywhereAndTheSelectionStaysWithItsRow) {
    List().SetRowSelected(0, true);
    // Inserting above the selected row moves it from index 0 to 1, and the selection must move
    // along.
    List().InsertRow(0, {"new", "first"});
    EXPECT_EQ(List().RowCount(), 5);
    EXPECT_EQ(List().Cell(0, 0), "new");
    EXPECT_EQ(List().Cell(0, 1), "first");
    EXPECT_EQ(List().SelectedRows(), std::vector<int>{1});
    // The rows are now new, row 0, row 1, row 2, row 3. Deleting index 4 takes "row 3" and leaves
    // "row 2" last, at index 3.
    List().DeleteRow(4);
    EXPECT_EQ(List().Cell(3, 0), "row 2");
    List().SelectAll();
    EXPECT_EQ(List().SelectedRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(List().SelectedCount(), 4);
    List().Clear();
    EXPECT_EQ(List().RowCount(), 0);
}

TEST_F(ListViewTest, ACellOfAnyLengthIsReadBackWhole) {
    const std::string longText(3000, 'x');
    List().InsertRow(0, {"long", longText});
    EXPECT_EQ(List().Cell(0, 1), longText);
    // With its terminating zero this text takes exactly 1024 characters, the edge at which a
    // reader with a buffer of that size could mistake a whole text for a cut one.
    List().InsertRow(0, {"edge", std::string(1023, 'y')});
    EXPECT_EQ(List().Cell(0, 1), std::string(1023, 'y'));
}

TEST_F(ListViewTest, EnterOpensTheFocusedRowAndNotTheFormsDefaultButton) {
    std::vector<int> activated;
    List().OnActivate = [&](int row) { activated.push_back(row); };
    List().SetFocus();
    List().SetFocusedRow(2);
    // Posted so that the key passes through the message loop, where a form can claim Enter for its
    // default button; a sent message would go straight to the list.
    PostMessageA(List().Handle(), WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(List().Handle(), WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
    Application().ProcessMessages();
    EXPECT_EQ(activated, std::vector<int>{2});
    EXPECT_EQ(defaultClicks_, 0);
    // Elsewhere in the form Enter is the default button's.
    button_->SetFocus();
    // With the focus on the button the list must not react, so the count of activations stays at
    // one.
    PostMessageA(button_->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    Application().ProcessMessages();
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(ListViewTest, ColumnsKeepTheirWidthsTheUsersOwnTooOnAMonitorOfAnotherDpi) {
    const int first = List().ColumnWidth(0);
    // Stands for a user dragging the column: 150 is not the width it was created with, so scaling
    // from the original layout would fail. At 144 DPI it must be 150 * 144 / 96 = 225.
    SendMessageA(List().Handle(), LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(150, 0));
    RECT place;
    GetWindowRect(form_->Handle(), &place);
    // Kept for the way back to 96 DPI, where the widths must return exactly, without rounding
    // drift.
    const RECT before = place;
    place.right = place.left + MulDiv(place.right - place.left, 144, 96);
    place.bottom = place.top + MulDiv(place.bottom - place.top, 144, 96);
    // The message carries the new DPI and a suggested window rectangle, so the test builds one
    // scaled by the same 1.5.
    SendMessageA(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&place));
    EXPECT_EQ(List().ColumnWidth(0), MulDiv(first, 144, 96));
    EXPECT_EQ(List().ColumnWidth(1), 225);
    SendMessageA(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(List().ColumnWidth(0), first);
    EXPECT_EQ(List().ColumnWidth(1), 150);
}

TEST_F(ListViewTest, TextOnTheClipboardIsUnicodeForEveryProgram) {
    ASSERT_TRUE(SetClipboardText(form_->Handle(), "Caf\xE9\tB\r\n"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle stays the clipboard's: it is locked for reading, unlocked before the clipboard
    // closes, and not freed.
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), L"Caf\u00e9\tB\r\n");
    GlobalUnlock(data);
    CloseClipboard();
}

}  // namespace
