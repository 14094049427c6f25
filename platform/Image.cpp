#include "platform/Image.h"

TImage::TImage(TForm& parent, HICON icon, const TBounds& bounds)
    : TControl(parent, "STATIC", "", WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE, bounds), source_(icon) {
    ShowAtSize(Rescaled(bounds, kDesignDpi, Dpi()));
}

TImage::~TImage() {
    // The control lets go of the icon before the icon goes.
    if (Handle() && IsWindow(Handle())) SendMessageA(Handle(), STM_SETICON, 0, 0);
}

void TImage::ChangeDpi(const TForm& form) {
    TControl::ChangeDpi(form);
    ShowAtSize(Bounds());
}

void TImage::ShowAtSize(const TBounds& bounds) {
    // The icon's own resource has images for the usual scales; an icon that
    // came from no resource is scaled.
    UniqueIcon sized(static_cast<HICON>(
        CopyImage(source_, IMAGE_ICON, bounds.Width, bounds.Height, LR_COPYFROMRESOURCE)));
    if (!sized) sized.reset(static_cast<HICON>(CopyImage(source_, IMAGE_ICON, bounds.Width, bounds.Height, 0)));
    SendMessageA(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(sized ? sized.get() : source_), 0);
    shown_ = std::move(sized);
    // An icon control takes the size of its icon; it keeps the one it was given.
    SetBounds(bounds);
}
