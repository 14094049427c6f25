// TStringGrid: a table of text cells that draws itself: fixed heading cells
// in the button face, grid lines and a highlighted current cell. The grid
// edits nothing; its owner lays editors over the current cell. OnClick
// reports a mouse click in a cell and every change of the current cell, by
// mouse, keyboard or code.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "platform/Control.h"
#include "platform/Handles.h"

// Row height and column widths of the 96-DPI layout; the grid scales them
// for its DPI.
struct TGridLayout {
    int RowCount = 1;
    int FixedCols = 0;
    int FixedRows = 0;
    int DefaultRowHeight = 18;
    // One width per column; the number of widths is the number of columns.
    std::vector<int> ColWidths;
};

class TStringGrid : public TControl {
public:
    TStringGrid(TForm& parent, const TBounds& bounds, const TGridLayout& layout);
    ~TStringGrid() override;

    int ColCount() const noexcept { return static_cast<int>(layout_.ColWidths.size()); }
    int RowCount() const noexcept { return layout_.RowCount; }

    // An empty text for a cell outside the grid.
    const std::string& Cells(int col, int row) const noexcept;
    void SetCells(int col, int row, const std::string& text);

    // A greyed cell's text is drawn in the colour of unavailable text.
    bool CellGreyed(int col, int row) const noexcept;
    void SetCellGreyed(int col, int row, bool greyed);
    // The tip shown while the mouse rests on the cell; empty for none.
    const std::string& CellTip(int col, int row) const noexcept;
    void SetCellTip(int col, int row, const std::string& tip);
    // The tooltip window that shows the cells' tips; none before the first tip.
    HWND TipWindow() const noexcept { return tipWindow_.get(); }

    // The current cell, always a cell outside the fixed rows and columns.
    // Setting it to another cell fires OnClick; a cell outside that range is
    // not taken.
    int Col() const noexcept { return col_; }
    int Row() const noexcept { return row_; }
    void SetCol(int col);
    void SetRow(int row);

    // The cell's rectangle in the grid's client coordinates, without the
    // grid lines that follow it on the right and below.
    RECT CellRect(int col, int row) const noexcept;

    TNotifyEvent OnClick;
    void ChangeDpi(const TForm& form) override;

private:
    static const char* WindowClass();
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& client) const;
    bool CellAt(int x, int y, int& col, int& row) const noexcept;
    bool IsEditableCell(int col, int row) const noexcept;
    // Moves the current cell; fires OnClick when it changed.
    void MoveCurrent(int col, int row);
    void InvalidateCell(int col, int row);
    void KeyDown(WPARAM key);
    bool IsCell(int col, int row) const noexcept;
    // The tooltip's tool that shows a cell's tip.
    UINT_PTR TipId(int col, int row) const noexcept { return static_cast<UINT_PTR>(row * ColCount() + col); }

    // The layout as given, and as drawn at the grid's DPI.
    TGridLayout design_;
    TGridLayout layout_;
    std::vector<std::vector<std::string>> cells_;
    int col_;
    int row_;
    std::set<std::pair<int, int>> greyed_;
    std::map<std::pair<int, int>, std::string> tips_;
    UniqueWindow tipWindow_;
};
