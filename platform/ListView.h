// TListView: the common controls' list view in its report view: rows of
// texts under column headings, whole rows selected, several at once.
// OnActivate reports a double-click on a row and Enter on the focused one;
// Enter reaches the list itself, not the form's default button.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "platform/Control.h"

// A column's heading and its width in the 96-DPI layout.
struct TListColumn {
    std::string Caption;
    int Width = 100;
};

class TListView : public TControl {
public:
    TListView(TForm& parent, const TBounds& bounds, const std::vector<TListColumn>& columns);
    ~TListView() override;

    int RowCount() const noexcept;
    // Inserts a row before the given one (RowCount() appends); one text per
    // column.
    void InsertRow(int row, const std::vector<std::string>& cells);
    void DeleteRow(int row);
    void Clear();
    std::string Cell(int row, int column) const;
    // The column's width in the list's pixels.
    int ColumnWidth(int column) const noexcept;

    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;
    int SelectedCount() const noexcept;
    bool RowSelected(int row) const noexcept;
    void SetRowSelected(int row, bool selected);
    void SelectAll();
    // The row with the focus rectangle, -1 for none.
    int FocusedRow() const noexcept;
    void SetFocusedRow(int row);
    // The row's rectangle in the list's client coordinates.
    RECT RowRect(int row) const noexcept;

    std::function<void(int row)> OnActivate;
    // A key pressed while the list has the focus (a virtual-key code).
    std::function<void(WORD key)> OnKeyDown;
    // A row was selected or unselected.
    TNotifyEvent OnSelectionChange;

    bool Notify(NMHDR* header, LRESULT& result) override;
    void ChangeDpi(const TForm& form) override;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    WNDPROC listProc_ = nullptr;
};
