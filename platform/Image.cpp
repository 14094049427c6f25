#include "platform/Image.h"

TImage::TImage(TForm& parent, HICON icon, const TBounds& bounds)
    : TControl(parent, "STATIC", "", WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE, bounds) {
    SendMessageA(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetBounds(bounds);
}
