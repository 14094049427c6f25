/*
 * Draws and runs a grid of text cells as a window class of its own. WndProc receives the system's
 * messages, handles font and erasing itself, and passes the rest to WindowMessage once the object
 * is attached to the window. Mouse, keys, SetCol and SetRow all lead to MoveCurrent, which changes
 * the current cell, and CellRect gives the geometry that painting, hit testing and tips share.
 * Changes of text or greying only mark the cell for repainting; Paint later draws it from the
 * stored state. ChangeDpi rebuilds the layout from the unscaled design.
 */
#include "platform/StringGrid.h"
#include <windowsx.h>
#include <algorithm>
#include <commctrl.h>
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Handles.h"

namespace {

constexpr char kGridClass[] = "HalvornStringGrid";
constexpr int kGridLineWidth = 1;
// The window keeps its font and, once the object is complete, the object
// itself: messages that arrive while the object is still being built (the
// font is set then) must not touch it.
constexpr int kFontSlot = 0;
constexpr int kObjectSlot = sizeof(LONG_PTR);
// Cell text stands this far from the cell's left and top edges, at 96 DPI.
constexpr int kTextIndent = 2;

// The tooltip's tool for a cell's tip, over the cell's rectangle.
TTTOOLINFOA CellTool(HWND grid, UINT_PTR id, const RECT& cell) {
    // The size the common controls of every version take.
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // The tooltip watches the grid's mouse messages itself, so the grid need not pass them on.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = grid;
    tool.uId = id;
    tool.rect = cell;
    return tool;
}

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(window, kFontSlot)); }

// Grid lines stay one pixel wide at every DPI, as the system's own lists draw
// theirs.
TGridLayout ScaledLayout(const TGridLayout& design, UINT dpi) {
    // Scaling starts from the design each time, so rounding does not add up over several DPI
    // changes.
    TGridLayout layout = design;
    layout.DefaultRowHeight = ScaleForDpi(design.DefaultRowHeight, dpi);
    for (int& width : layout.ColWidths) width = ScaleForDpi(width, dpi);
    return layout;
}

}  // namespace

const char* TStringGrid::WindowClass() {
    // Registered once, at the first call; later grids use the same class. A failed registration
    // gives a null name.
    static const ATOM atom = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &TStringGrid::WndProc;
        wc.cbWndExtra = 2 * sizeof(LONG_PTR);
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // No background brush: Paint covers the whole client area, and WM_ERASEBKGND reports the
        // erasing as done.
        wc.hbrBackground = nullptr;
        wc.lpszClassName = kGridClass;
        return RegisterClassExA(&wc);
    }();
    return atom ? kGridClass : nullptr;
}

// The current cell starts as the first one outside the fixed columns and rows, so one of each
// gives column 1, row 1.
TStringGrid::TStringGrid(TForm& parent, const TBounds& bounds, const TGridLayout& layout)
    : TControl(parent, WindowClass(), "", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, bounds, WS_EX_CLIENTEDGE),
      design_(layout),
      layout_(ScaledLayout(layout, Dpi())),
      cells_(static_cast<size_t>(layout.RowCount), std::vector<std::string>(layout.ColWidths.size())),
      col_(layout.FixedCols),
      row_(layout.FixedRows) {
    // From here on messages reach WindowMessage, so this has to follow the setting up of all
    // members.
    SetWindowLongPtrA(TControl::Handle(), kObjectSlot, reinterpret_cast<LONG_PTR>(this));
}

TStringGrid::~TStringGrid() {
    // The window may outlive the object or be gone already. Clearing the slot keeps later messages
    // away from the destroyed object.
    if (TControl::Handle() && IsWindow(TControl::Handle())) SetWindowLongPtrA(TControl::Handle(), kObjectSlot, 0);
}

void TStringGrid::ChangeDpi(const TForm& form) {
    // The layout is scaled by Dpi() afterwards, so the base class must take on the form's DPI
    // first.
    TControl::ChangeDpi(form);
    layout_ = ScaledLayout(design_, Dpi());
    // The tooltip knows each tip's cell only by the rectangle it was given.
    for (const auto& [cell, tip] : tips_) {
        const auto [col, row] = cell;
        TTTOOLINFOA tool = CellTool(TControl::Handle(), TipId(col, row), CellRect(col, row));
        if (tipWindow_) SendMessageA(tipWindow_.get(), TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    InvalidateRect(TControl::Handle(), nullptr, FALSE);
}

const std::string& TStringGrid::Cells(int col, int row) const noexcept {
    // A static empty text, so the reference returned for a cell outside the grid stays valid.
    static const std::string none;
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return none;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return;
    auto& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    if (cell == text) return;
    cell = text;
    InvalidateCell(col, row);
}

bool TStringGrid::IsCell(int col, int row) const noexcept {
    return col >= 0 && col < ColCount() && row >= 0 && row < RowCount();
}

bool TStringGrid::CellGreyed(int col, int row) const noexcept { return greyed_.count({col, row}) != 0; }

void TStringGrid::SetCellGreyed(int col, int row, bool greyed) {
    if (!IsCell(col, row) || CellGreyed(col, row) == greyed) return;
    if (greyed)
        greyed_.insert({col, row});
    else
        greyed_.erase({col, row});
    InvalidateCell(col, row);
}

const std::string& TStringGrid::CellTip(int col, int row) const noexcept {
    static const std::string none;
    const auto found = tips_.find({col, row});
    return found == tips_.end() ? none : found->second;
}

void TStringGrid::SetCellTip(int col, int row, const std::string& tip) {
    if (!IsCell(col, row) || CellTip(col, row) == tip) return;
    // The tooltip window is made at the first tip that is not empty, so grids without tips have
    // none.
    if (!tipWindow_ && !tip.empty()) {
        tipWindow_.reset(CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, TControl::Handle(),
                                         nullptr, GetModuleHandleA(nullptr), nullptr));
    }
    TTTOOLINFOA tool = CellTool(TControl::Handle(), TipId(col, row), CellRect(col, row));
    // The old tool goes before a new one with the same id is added; an empty tip ends with the
    // removal.
    if (tipWindow_) SendMessageA(tipWindow_.get(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    if (tip.empty()) {
        tips_.erase({col, row});
        return;
    }
    std::string& stored = tips_[{col, row}];
    stored = tip;
    tool.lpszText = stored.data();
    if (tipWindow_) SendMessageA(tipWindow_.get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void TStringGrid::SetCol(int col) { MoveCurrent(col, row_); }

void TStringGrid::SetRow(int row) { MoveCurrent(col_, row); }

RECT TStringGrid::CellRect(int col, int row) const noexcept {
    RECT rect{0, 0, 0, 0};
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return rect;
    // With widths 50 and 80 and rows 20 high, column 1 of row 2 spans 51 to 131 across and 42 to
    // 62 down, one pixel of line being added for each cell before it.
    for (int i = 0; i < col; ++i) rect.left += layout_.ColWidths[static_cast<size_t>(i)] + kGridLineWidth;
    rect.right = rect.left + layout_.ColWidths[static_cast<size_t>(col)];
    rect.top = row * (layout_.DefaultRowHeight + kGridLineWidth);
    rect.bottom = rect.top + layout_.DefaultRowHeight;
    return rect;
}

bool TStringGrid::CellAt(int x, int y, int& col, int& row) const noexcept {
    // col and row are set only when a cell is found. With a first column 50 wide, x = 50 lies on
    // its line and gives column 0, while 51 gives column 1.
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            const RECT rect = CellRect(c, r);
            // A point on the grid line after a cell still belongs to it.
            if (x >= rect.left && x < rect.right + kGridLineWidth && y >= rect.top &&
                y < rect.bottom + kGridLineWidth) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

bool TStringGrid::IsEditableCell(int col, int row) const noexcept {
    return col >= layout_.FixedCols && col < ColCount() && row >= layout_.FixedRows && row < RowCount();
}

void TStringGrid::InvalidateCell(int col, int row) {
    RECT rect = CellRect(col, row);
    InvalidateRect(TControl::Handle(), &rect, FALSE);
}

void TStringGrid::MoveCurrent(int col, int row) {
    // Targets outside the editable area are ignored rather than clamped, which is what stops the
    // cursor at the edges.
    if (!IsEditableCell(col, row) || (col == col_ && row == row_)) return;
    // Both the cell left and the cell entered need redrawing, so the old one is marked before col_
    // and row_ change.
    InvalidateCell(col_, row_);
    col_ = col;
    row_ = row;
    InvalidateCell(col_, row_);
    Fire(OnClick);
}

void TStringGrid::KeyDown(WPARAM key) {
    // Works on copies and may step outside the grid, for example to column -1; MoveCurrent turns
    // such a move down.
    int col = col_, row = row_;
    switch (key) {
    case VK_LEFT: --col; break;
    case VK_RIGHT: ++col; break;
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_HOME: col = layout_.FixedCols; break;
    case VK_END: col = ColCount() - 1; break;
    case VK_PRIOR: row = layout_.FixedRows; break;
    case VK_NEXT: row = RowCount() - 1; break;
    default: return;
    }
    MoveCurrent(col, row);
}

void TStringGrid::Paint(HDC dc, const RECT& client) const {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    // The grid lines are what shows between the cells.
    RECT lines = CellRect(ColCount() - 1, RowCount() - 1);
    lines.left = 0;
    lines.top = 0;
    lines.right += kGridLineWidth;
    lines.bottom += kGridLineWidth;
    FillRect(dc, &lines, GetSysColorBrush(COLOR_BTNSHADOW));

    HGDIOBJ oldFont = SelectObject(dc, FontOf(TControl::Handle()));
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == TControl::Handle();
    for (int row = 0; row < RowCount(); ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            RECT rect = CellRect(col, row);
            RECT visible;
            if (!IntersectRect(&visible, &rect, &client)) continue;
            const bool fixed = col < layout_.FixedCols || row < layout_.FixedRows;
            const bool current = col == col_ && row == row_;
            int textColor = CellGreyed(col, row) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
            if (fixed) {
                FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
                RECT edge = rect;
                DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
                textColor = COLOR_BTNTEXT;
            } else if (current) {
                FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
                textColor = COLOR_HIGHLIGHTTEXT;
            } else {
                FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
            }
            const std::string& text = Cells(col, row);
            if (!text.empty()) {
                SetTextColor(dc, GetSysColor(textColor));
                // A text that would lose its last columns to the cell's edge
                // moves left into its indent.
                SIZE extent{};
                GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
                // With an indent of 2 and a cell 60 wide, a text of 59 leaves room for 1 and is
                // indented by 1; a text of 63 leaves -3 and starts at 0. The same indent is used
                // from the top edge.
                const int room = static_cast<int>(rect.right - rect.left) - extent.cx;
                const int indent = std::max(0, std::min(Scaled(kTextIndent), room));
                ExtTextOutA(dc, rect.left + indent, rect.top + indent, ETO_CLIPPED, &rect, text.c_str(),
                            static_cast<UINT>(text.size()), nullptr);
            }
            if (current && focused) DrawFocusRect(dc, &rect);
        }
    }
    SelectObject(dc, oldFont);
}

LRESULT TStringGrid::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = TControl::Handle();
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        // Drawn off screen first, so cells do not flicker when they change.
        HDC memory = CreateCompatibleDC(dc);
        UniqueGdiObject bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
        if (memory && bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap.get());
            Paint(memory, client);
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while selected, so it is taken out before the DC goes and
            // its owner frees it.
            SelectObject(memory, old);
        } else {
            Paint(dc, client);
        }
        if (memory) DeleteDC(memory);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The focus comes first: an editor laid over the grid hands its value
        // to the cell it was placed on before the current cell moves.
        if (GetFocus() != window) ::SetFocus(window);
        int col = 0, row = 0;
        if (!CellAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), col, row)) return 0;
        // MoveCurrent fires OnClick itself when the cell changes. A click on the current cell or a
        // fixed one moves nothing, so the event is fired here.
        if (IsEditableCell(col, row) && (col != col_ || row != row_))
            MoveCurrent(col, row);
        else
            Fire(OnClick);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(wParam); return 0;
    // Otherwise the dialog keyboard handling would use the arrow keys to move between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateCell(col_, row_); return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TStringGrid::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        SetWindowLongPtrA(window, kFontSlot, static_cast<LONG_PTR>(wParam));
        if (LOWORD(lParam)) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return GetWindowLongPtrA(window, kFontSlot);
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    auto* grid = reinterpret_cast<TStringGrid*>(GetWindowLongPtrA(window, kObjectSlot));
    // Null while the window is being created and after the destructor has run.
    if (!grid) return DefWindowProcA(window, message, wParam, lParam);
    // No exception may cross into the system's code.
    LRESULT result = 0;
    // Stays false when an exception cuts WindowMessage short; the message then gets the default
    // handling.
    bool handled = false;
    Application().Guard([&] {
        result = grid->WindowMessage(message, wParam, lParam);
        handled = true;
    });
    return handled ? result : DefWindowProcA(window, message, wParam, lParam);
}
