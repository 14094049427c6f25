// The forms' font as the test bed draws it. "MS Sans Serif" at height -11 is
// Wine's own bitmap font of that name (sserife.fon), with the metrics the
// font has on Windows; a stand-in of other metrics would make what the window
// tests measure (texts that fit, labels beside controls) mean little.
#include <string>
#include "platform/Form.h"
#include "support/TestSupport.h"

namespace {

struct DrawnFont {
    std::string Face;
    TEXTMETRICA Metrics{};
    int Width = 0;  // of the interval's sentence in the configuration window
};

DrawnFont DrawFormFont() {
    TForm form(TFormParams{"Font", 100, 100});
    DrawnFont drawn;
    HDC dc = GetDC(form.Handle());
    HGDIOBJ old = SelectObject(dc, form.Font());
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof(face), face);
    drawn.Face = face;
    GetTextMetricsA(dc, &drawn.Metrics);
    const std::string sentence = "Time interval for file conversion (seconds):";
    SIZE size{};
    GetTextExtentPoint32A(dc, sentence.c_str(), static_cast<int>(sentence.size()), &size);
    drawn.Width = size.cx;
    SelectObject(dc, old);
    ReleaseDC(form.Handle(), dc);
    return drawn;
}

TEST(FormFontTest, MsSansSerifIsDrawnByAFontOfThatNameWithItsWindowsMetrics) {
    const DrawnFont drawn = DrawFormFont();
    EXPECT_EQ(drawn.Face, "MS Sans Serif");
    EXPECT_EQ(drawn.Metrics.tmHeight, 13);
    EXPECT_EQ(drawn.Metrics.tmAscent, 11);
    EXPECT_EQ(drawn.Metrics.tmAveCharWidth, 5);
    // A bitmap font, as on Windows: neither vector nor TrueType.
    EXPECT_EQ(drawn.Metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE), 0);
    // The interval's sentence ends before the interval box at 225.
    EXPECT_LT(13 + drawn.Width, 225);
}

}  // namespace
