// The system's clipboard, for text.
#pragma once
#include <windows.h>
#include <string>

// Puts the text (in the user's code page) on the clipboard in place of what
// was there, as Unicode text, which every program can paste. False when the
// clipboard could not be had, another program holding it open.
bool SetClipboardText(HWND owner, const std::string& text);
