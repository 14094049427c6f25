// Checks that a window shows all of its texts: each control's text fits the
// control in the control's own font, and no label's text runs under another
// control or past the window's edge.
#pragma once
#include <windows.h>
#include <string>

// The height the control's font was asked for (LOGFONT lfHeight).
int FontHeightOf(HWND control);
// The extent of a text drawn on one line in the window's font.
SIZE TextExtentIn(HWND window, const std::string& text);
// The width of the text's ink drawn on one line in the window's font: a
// letter's advance may end in blank columns.
int InkWidthIn(HWND window, const std::string& text);
// The window's font's cell height (tmHeight).
int LineHeightIn(HWND window);

// Every visible control of the window: static texts, buttons, check boxes,
// group boxes and edit boxes.
void ExpectEveryTextShown(HWND form);
