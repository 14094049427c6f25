/*
 * Measures texts with GDI in a control's own font and reports, as test failures, those that do not
 * fit. ExpectEveryTextShown collects the visible descendants of a form, checks that each lies
 * inside the client area, and passes labels, buttons and edit boxes to a check of their own by
 * window class. Positions are compared in screen coordinates, sizes in the control's client
 * coordinates. The measuring functions also work alone and share FontContext, except where a
 * bitmap or only the font's description is needed.
 */
#include "support/TextFit.h"
#include <commctrl.h>
#include <vector>
#include <gtest/gtest.h>
#include "support/TestSupport.h"

namespace {

// A device context of the window with the window's font selected.
class FontContext {
public:
    explicit FontContext(HWND window) : window_(window), dc_(GetDC(window)) {
        // WM_GETFONT returns null for a control that uses the system font, so that font is
        // selected explicitly.
        auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
        old_ = SelectObject(dc_, font ? font : GetStockObject(SYSTEM_FONT));
    }
    ~FontContext() {
        // The earlier font goes back before the context is released, so the control's font is not
        // left selected in it.
        SelectObject(dc_, old_);
        ReleaseDC(window_, dc_);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_;
};

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string Describe(HWND window) { return ClassOf(window) + " \"" + TextOf(window) + "\""; }

BOOL CALLBACK AddVisible(HWND window, LPARAM list) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

RECT ClientOnScreen(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    // A RECT is laid out as two POINTs, so both corners are converted in one call.
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool Contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void ExpectStaticTextShown(HWND label, const std::vector<HWND>& others) {
    const std::string text = TextOf(label);
    if (text.empty()) return;
    const LONG style = GetWindowLongA(label, GWL_STYLE);
    RECT client;
    GetClientRect(label, &client);
    RECT drawn = client;
    {
        FontContext dc(label);
        // With word breaks, DT_CALCRECT keeps the label's width and extends the bottom, widening
        // only for a word that is too long. Two lines of 13 pixels in a label 20 high give a
        // bottom of 26 and fail the height check.
        const bool wraps = (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP;
        DrawTextA(dc.get(), text.c_str(), -1, &drawn,
                  DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    }
    EXPECT_LE(drawn.right, client.right) << Describe(label) << " is wider than its label";
    EXPECT_LE(drawn.bottom, client.bottom) << Describe(label) << " is higher than its label";
    // Where the text is drawn, nothing else may lie.
    MapWindowPoints(label, HWND_DESKTOP, reinterpret_cast<POINT*>(&drawn), 2);
    for (HWND other : others) {
        // A window that contains the label necessarily surrounds it, so it does not count as
        // covering it.
        if (other == label || IsChild(other, label)) continue;
        RECT otherRect, common;
        GetWindowRect(other, &otherRect);
        // Rectangles that merely touch do not intersect: a text ending at x = 100 passes beside a
        // control starting at 100.
        EXPECT_FALSE(IntersectRect(&common, &drawn, &otherRect)) << Describe(label) << " runs under " << Describe(other);
    }
}

void ExpectButtonTextShown(HWND button) {
    const std::string text = TextOf(button);
    if (text.empty()) return;
    RECT client;
    GetClientRect(button, &client);
    const LONG type = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_GROUPBOX) {
        // The caption stands in the frame's top edge, inset from its corners.
        const SIZE caption = TextExtentIn(button, text);
        // One text height is allowed on either side: a caption of 60 by 13 needs a frame at least
        // 86 wide.
        EXPECT_LE(caption.cx + 2 * caption.cy, client.right) << Describe(button) << " is wider than its frame";
        return;
    }
    // What the control itself needs for its text (and a check box's box).
    SIZE ideal{};
    // A failed ASSERT leaves only this function, so the form's remaining controls are still
    // checked.
    ASSERT_TRUE(SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal))) << Describe(button);
    EXPECT_LE(ideal.cx, client.right) << Describe(button) << " is wider than its control";
    EXPECT_LE(ideal.cy, client.bottom) << Describe(button) << " is higher than its control";
}

void ExpectEditTextShown(HWND edit) {
    RECT client;
    GetClientRect(edit, &client);
    EXPECT_LE(LineHeightIn(edit), client.bottom) << Describe(edit) << ": a line is higher than the box";
}

}  // namespace

int FontHeightOf(HWND control) {
    LOGFONTA font{};
    // Without a font set on the control, GetObject fills in nothing and the result is 0. A
    // negative height is a character height, a positive one a cell height.
    GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font.lfHeight;
}

SIZE TextExtentIn(HWND window, const std::string& text) {
    FontContext dc(window);
    SIZE size{};
    GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

int InkWidthIn(HWND window, const std::string& text) {
    const SIZE extent = TextExtentIn(window, text);
    // An empty text has no width, and no bitmap can be made for it.
    if (extent.cx <= 0 || extent.cy <= 0) return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = extent.cx;
    // The negative height stores the top row first, and 32-bit pixels leave no padding between
    // rows, so a pixel's index is simply y * width + x.
    info.bmiHeader.biHeight = -extent.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
    RECT all{0, 0, extent.cx, extent.cy};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    TextOutA(memory, 0, 0, text.c_str(), static_cast<int>(text.size()));
    // GDI may batch drawing calls; they must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    int ink = 0;
    const auto* pixels = static_cast<const DWORD*>(bits);
    // Each row starts at the widest ink found so far, since columns further left cannot raise the
    // result. If the first row's last dark pixel is in column 4, ink becomes 5 and the next row
    // starts at column 5. The mask drops the byte that holds no colour.
    for (int y = 0; y < extent.cy; ++y)
        for (int x = ink; x < extent.cx; ++x)
            if ((pixels[y * extent.cx + x] & 0xFFFFFF) != 0xFFFFFF) ink = x + 1;
    // A bitmap cannot be deleted while selected in a context, so the old objects go back first.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ink;
}

int LineHeightIn(HWND window) {
    FontContext dc(window);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc.get(), &metrics);
    return metrics.tmHeight;
}

void ExpectEveryTextShown(HWND form) {
    std::vector<HWND> controls;
    // The enumeration also reaches children of children, so controls inside panels are checked as
    // well.
    EnumChildWindows(form, &AddVisible, reinterpret_cast<LPARAM>(&controls));
    const RECT client = ClientOnScreen(form);
    for (HWND control : controls) {
        RECT bounds;
        GetWindowRect(control, &bounds);
        EXPECT_TRUE(Contains(client, bounds)) << Describe(control) << " reaches past the window's edge";
        const std::string kind = ClassOf(control);
        if (lstrcmpiA(kind.c_str(), "Static") == 0 && (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            ExpectStaticTextShown(control, controls);
        else if (lstrcmpiA(kind.c_str(), "Button") == 0)
            ExpectButtonTextShown(control);
        else if (lstrcmpiA(kind.c_str(), "Edit") == 0)
            ExpectEditTextShown(control);
    }
}
