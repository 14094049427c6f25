/*
 * Makes three looks out of one icon resource by working on its pixels. The constructor loads the
 * small icon, reads it into an array of 0xAARRGGBB values, top row first, and builds a greyed and
 * a marked icon from that array; Icon then lends out the handles, which the object goes on owning.
 * Bitmaps, screen contexts and icons sit in owning wrappers, so an early return releases what was
 * made so far. A step that fails leaves an empty icon, and Icon gives the plain one in its place.
 */
#include "app/tray/TrayIcons.h"

namespace {

// Pairs GetDC with ReleaseDC on every way out of a function. Copying is off because two owners
// would release the same context twice.
class ScreenDC {
public:
    ScreenDC() noexcept : dc_(GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HDC dc_;
};

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks GDI for rows from the top down, so that y * width + x is the pixel at
    // x, y.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// True only when GDI copied every row. Rows of 32-bit pixels have no padding, so width * height
// values hold the whole bitmap. The mask is widened to the same form: black reads as 0, white as
// 0xFFFFFF in the low 24 bits.
bool ReadBits(HDC dc, HBITMAP bitmap, int width, int height, std::vector<uint32_t>& bits) {
    BITMAPINFO info = TopDown32(width, height);
    bits.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS) == height;
}

constexpr uint32_t Alpha(uint32_t argb) { return argb >> 24; }
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

UniqueIcon LoadSmallIcon(HINSTANCE module, const char* name) {
    return UniqueIcon(static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
}

}  // namespace

bool ReadIconPixels(HICON icon, TIconPixels& pixels) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return false;
    // GetIconInfo hands over copies of both bitmaps, which the caller must delete; they are
    // wrapped before the first check so that no return leaks one.
    const UniqueGdiObject color(info.hbmColor), mask(info.hbmMask);
    // A monochrome icon has no colour bitmap; the program's icon is never one.
    if (!color || !mask) return false;
    BITMAP shape{};
    if (!GetObjectA(color.get(), sizeof(shape), &shape)) return false;
    const ScreenDC dc;
    std::vector<uint32_t> argb, hidden;
    if (!ReadBits(dc.get(), static_cast<HBITMAP>(color.get()), shape.bmWidth, shape.bmHeight, argb) ||
        !ReadBits(dc.get(), static_cast<HBITMAP>(mask.get()), shape.bmWidth, shape.bmHeight, hidden))
        return false;
    bool hasAlpha = false;
    for (const uint32_t pixel : argb) hasAlpha = hasAlpha || Alpha(pixel) != 0;
    // With no alpha anywhere the mask decides: a white mask pixel becomes 0, any other turns
    // opaque, 0x00336699 to 0xFF336699. One pixel with alpha is enough to leave the mask out of
    // it.
    if (!hasAlpha)
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = (hidden[i] & 0xFFFFFF) ? 0 : (argb[i] | 0xFF000000);
    pixels = TIconPixels{shape.bmWidth, shape.bmHeight, std::move(argb)};
    return true;
}

UniqueIcon MakeIcon(const TIconPixels& pixels) {
    const int width = pixels.Width, height = pixels.Height;
    // The loops below index by width and height, so an array of any other size would take them out
    // of bounds.
    if (width <= 0 || height <= 0 || pixels.Argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return UniqueIcon();
    const ScreenDC dc;
    BITMAPINFO info = TopDown32(width, height);
    void* bits = nullptr;
    const UniqueGdiObject color(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!color || !bits) return UniqueIcon();
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < pixels.Argb.size(); ++i) out[i] = Alpha(pixels.Argb[i]) ? pixels.Argb[i] : 0;
    GdiFlush();

    // The mask's rows are whole 16-bit words; a set bit is a hidden pixel.
    const size_t rowBytes = (static_cast<size_t>(width) + 15) / 16 * 2;
    // A row of 16 pixels takes 2 bytes, one of 20 takes (20 + 15) / 16 * 2 = 4. All bits start
    // clear, which shows every pixel.
    std::vector<BYTE> hidden(rowBytes * static_cast<size_t>(height), 0);
    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in the row's second
    // byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!Alpha(pixels.Argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]))
                hidden[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
    const UniqueGdiObject mask(CreateBitmap(width, height, 1, 1, hidden.data()));
    if (!mask) return UniqueIcon();

    ICONINFO icon{};
    icon.fIcon = TRUE;
    icon.hbmMask = static_cast<HBITMAP>(mask.get());
    icon.hbmColor = static_cast<HBITMAP>(color.get());
    // The icon takes copies of both bitmaps.
    return UniqueIcon(CreateIconIndirect(&icon));
}

TIconPixels Greyed(TIconPixels pixels) {
    for (uint32_t& pixel : pixels.Argb) {
        const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        // The weights add up to 100, so light stays within 0 to 255 and grey within 112 to 207.
        // Pure red gives light 76 and grey 112 + 28 = 140; an opaque pixel's alpha falls to 191.
        const uint32_t light = (r * 30 + g * 59 + b * 11) / 100;
        const uint32_t grey = 112 + light * 3 / 8;
        pixel = Argb(Alpha(pixel) * 3 / 4, grey, grey, grey);
    }
    return pixels;
}

TIconPixels Marked(TIconPixels pixels) {
    const int size = pixels.Width < pixels.Height ? pixels.Width : pixels.Height;
    // About seven pixels across on a 16-pixel icon, in proportion on others.
    const double radius = size * 7 / 16 / 2.0 + 0.5;
    // On a 16 by 16 icon the radius is 7 / 2.0 + 0.5 = 4 and the centre (12, 12), so the dot just
    // touches the right and bottom edges.
    const double centreX = pixels.Width - radius, centreY = pixels.Height - radius;
    for (int y = 0; y < pixels.Height; ++y) {
        for (int x = 0; x < pixels.Width; ++x) {
            const double dx = x + 0.5 - centreX, dy = y + 0.5 - centreY;
            const double distance2 = dx * dx + dy * dy;
            uint32_t& pixel =
                pixels.Argb[static_cast<size_t>(y) * static_cast<size_t>(pixels.Width) + static_cast<size_t>(x)];
            // Squared distances save the root. At radius 4, up to 9 is red and up to 16 is rim:
            // pixel (14, 12) has 6.5 and turns red, (15, 12) has 12.5 and turns white. Both
            // colours are opaque, so the mark also shows over transparent pixels.
            if (distance2 <= (radius - 1) * (radius - 1))
                pixel = Argb(255, 224, 48, 32);
            else if (distance2 <= radius * radius)
                pixel = Argb(255, 255, 255, 255);
        }
    }
    return pixels;
}

TTrayIcons::TTrayIcons(HINSTANCE module, const char* name) : plain_(LoadSmallIcon(module, name)) {
    TIconPixels pixels;
    if (!ReadIconPixels(plain_.get(), pixels)) return;
    // Greyed works on a copy, so it has to come before the pixels are moved into Marked.
    paused_ = MakeIcon(Greyed(pixels));
    attention_ = MakeIcon(Marked(std::move(pixels)));
}

// The handle is lent: it is valid only while this object lives, and the caller must not destroy
// it.
HICON TTrayIcons::Icon(TrayLook look) const noexcept {
    if (look == TrayLook::Paused && paused_) return paused_.get();
    if (look == TrayLook::Attention && attention_) return attention_.get();
    return plain_.get();
}
