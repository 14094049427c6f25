// The help window at the display's DPI: its 96-DPI layout and its text
// scaled, and the whole text shown. These tests run at the test bed's 96 DPI
// and in copies of this program at 144 and 192 DPI; a move to a monitor of
// another DPI is sent as the system sends it.
#include <richedit.h>
#include <string>
#include "help/HelpForm.h"
#include "platform/Application.h"
#include "support/DisplayDpi.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

namespace {

std::string AtDpi(const char* what) { return std::string(what) + " at " + std::to_string(DisplayDpi()) + " DPI"; }

// Within a pixel of the 96-DPI length scaled.
void ExpectScaled(int actual, int design, const std::string& what) {
    EXPECT_NEAR(actual, design * static_cast<double>(DisplayDpi()) / 96, 1.0) << what;
}

RECT BoundsInParent(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT PositionOf(HWND text, LONG character) {
    POINTL point{};
    SendMessageA(text, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), character);
    return {point.x, point.y};
}

LONG TextLength(HWND text) {
    GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return static_cast<LONG>(SendMessageA(text, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
}

// The distance between the tops of two lines of plain text.
int LineSpacing(HWND text) {
    const auto line = [&](int index) {
        return PositionOf(text, static_cast<LONG>(SendMessageA(text, EM_LINEINDEX, index, 0))).y;
    };
    // The fourth line is plain body text, and so is the one after it.
    return line(4) - line(3);
}

// The last character lies inside the control, a whole line above its bottom.
void ExpectWholeTextShown(HWND text, int lineSpacing, const std::string& what) {
    RECT client;
    GetClientRect(text, &client);
    const POINT last = PositionOf(text, TextLength(text) - 1);
    EXPECT_LE(last.y + lineSpacing, client.bottom) << what;
    EXPECT_LE(last.x, client.right) << what;
}

bool ShowsScrollBar(HWND text) { return (GetWindowLongA(text, GWL_STYLE) & WS_VSCROLL) != 0; }

// The text fits as it is, with no scroll bar; or, where its font's size at
// this scale makes it a little longer, a scroll bar shows and takes the
// reader to its end.
void ExpectWholeTextReadable(HWND text, const std::string& what) {
    const int spacing = LineSpacing(text);
    RECT client;
    GetClientRect(text, &client);
    const POINT last = PositionOf(text, TextLength(text) - 1);
    if (last.y + spacing <= client.bottom) {
        EXPECT_FALSE(ShowsScrollBar(text)) << what;
        EXPECT_LE(last.x, client.right) << what;
        return;
    }
    EXPECT_TRUE(ShowsScrollBar(text)) << what;
    SendMessageA(text, WM_VSCROLL, SB_BOTTOM, 0);
    ExpectWholeTextShown(text, spacing, what + ", scrolled to the end");
    SendMessageA(text, WM_VSCROLL, SB_TOP, 0);
}

class HelpDisplayScaleTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        Application().CreateForm(mainForm_, TFormParams{"Main"});
        Application().CreateForm(HelpDisplayForm);
        HelpDisplayForm->Show();
        text_ = HelpDisplayForm->reHelpText.Handle();
    }
    TForm* mainForm_ = nullptr;
    HWND text_ = nullptr;
};

TEST_F(HelpDisplayScaleTest, PlacesSizesAndTheFontAreScaled) {
    RECT client;
    GetClientRect(HelpDisplayForm->Handle(), &client);
    ExpectScaled(client.right, 764, AtDpi("the client width"));
    ExpectScaled(client.bottom, 644, AtDpi("the client height"));
    const RECT text = BoundsInParent(text_);
    ExpectScaled(text.left, 14, AtDpi("the text's left"));
    ExpectScaled(text.top, 16, AtDpi("the text's top"));
    ExpectScaled(text.right, 14 + 737, AtDpi("the text's right"));
    ExpectScaled(text.bottom, 16 + 585, AtDpi("the text's bottom"));
    const RECT close = BoundsInParent(HelpDisplayForm->btnClose.Handle());
    ExpectScaled(close.left, 352, AtDpi("Close's left"));
    ExpectScaled(close.top, 611, AtDpi("Close's top"));
    ExpectScaled(close.right, 352 + 75, AtDpi("Close's right"));
    ExpectScaled(close.bottom, 611 + 25, AtDpi("Close's bottom"));
    EXPECT_EQ(FontHeightOf(HelpDisplayForm->btnClose.Handle()), AtDisplayDpi(-11)) << AtDpi("Close's font");
    // The text's lines are as far apart as the system draws the window's
    // font: 13 pixels at 96 DPI. The font's own sizes at other DPIs round
    // either way, and Wine's has none above 20 pixels.
    EXPECT_EQ(LineSpacing(text_), LineHeightIn(HelpDisplayForm->btnClose.Handle())) << AtDpi("the text's lines");
    if (DisplayDpi() == 96) {
        EXPECT_EQ(LineSpacing(text_), 13);
    }
}

TEST_F(HelpDisplayScaleTest, TheWholeTextCanBeReadAndTheButtonIsShown) {
    // At the layout's own scale the text fits, and there is no scroll bar.
    if (DisplayDpi() == 96) {
        ExpectWholeTextShown(text_, LineSpacing(text_), AtDpi("the help text's end"));
        EXPECT_FALSE(ShowsScrollBar(text_));
    }
    ExpectWholeTextReadable(text_, AtDpi("the help text's end"));
    ExpectEveryTextShown(HelpDisplayForm->Handle());
}

TEST_F(HelpDisplayScaleTest, AMoveToAMonitorOfAnotherDpiScalesTheTextAndBack) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "moves from the test bed's display only";
    const HWND form = HelpDisplayForm->Handle();
    RECT before, client;
    GetWindowRect(form, &before);
    GetClientRect(form, &client);
    const int spacing = LineSpacing(text_);
    // The system suggests a place whose client area scales with the DPI; the
    // test bed draws frames for its own DPI whatever a window's is.
    RECT place{0, 0, MulDiv(client.right, 144, 96), MulDiv(client.bottom, 144, 96)};
    AdjustWindowRectEx(&place, static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(form, GWL_EXSTYLE)));
    OffsetRect(&place, before.left - place.left, before.top - place.top);
    SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&place));

    EXPECT_NEAR(LineSpacing(text_), spacing * 1.5, 2.0);
    ExpectWholeTextReadable(text_, "the help text's end at 144 DPI");
    const RECT close = BoundsInParent(HelpDisplayForm->btnClose.Handle());
    EXPECT_NEAR(close.top, 611 * 1.5, 1.0);
    EXPECT_EQ(FontHeightOf(HelpDisplayForm->btnClose.Handle()), MulDiv(-11, 144, 96));

    SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(LineSpacing(text_), spacing);
    ExpectWholeTextShown(text_, spacing, "the help text's end back at 96 DPI");
    EXPECT_FALSE(ShowsScrollBar(text_));
    EXPECT_EQ(BoundsInParent(HelpDisplayForm->btnClose.Handle()).top, 611);
    EXPECT_EQ(FontHeightOf(HelpDisplayForm->btnClose.Handle()), -11);
}

class OtherDisplayScaleTest : public ::testing::TestWithParam<UINT> {};

TEST_P(OtherDisplayScaleTest, TheWindowIsLaidOutForTheDisplay) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "started from the test bed's display only";
    EXPECT_EQ(RunTestsAtDisplayDpi(GetParam(), "HelpDisplayScaleTest.*"), 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, OtherDisplayScaleTest, ::testing::Values(144u, 192u));

}  // namespace
