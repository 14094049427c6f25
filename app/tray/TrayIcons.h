// The tray icon in its three looks, made from the program icon at the size
// the notification area shows small icons: plain, paused (grey and faded)
// and attention (the same icon with a small mark in its lower right corner).
#pragma once
#include <windows.h>
#include <cstdint>
#include <vector>
#include "app/tray/TrayStatus.h"
#include "platform/Handles.h"

// An icon's pixels, top row first, each 0xAARRGGBB (not premultiplied). An
// icon without an alpha channel gets its alpha from its mask.
struct TIconPixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Argb;
};

bool ReadIconPixels(HICON icon, TIconPixels& pixels);
// An icon of these pixels, with a mask that hides what is fully transparent.
UniqueIcon MakeIcon(const TIconPixels& pixels);
// The paused look: every pixel grey, lighter and fainter.
TIconPixels Greyed(TIconPixels pixels);
// The attention look: a red dot with a white rim over the lower right corner.
TIconPixels Marked(TIconPixels pixels);

class TTrayIcons {
public:
    // The icon resource of that name in the module, at the system's small
    // icon size. An icon that cannot be made leaves that look to the plain one.
    TTrayIcons(HINSTANCE module, const char* name);
    HICON Icon(TrayLook look) const noexcept;

private:
    UniqueIcon plain_;
    UniqueIcon paused_;
    UniqueIcon attention_;
};
