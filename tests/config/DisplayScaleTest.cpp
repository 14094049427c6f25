// The configuration window at the display's DPI. Its layout is given at 96
// DPI: at another DPI every place, size and column width and the font are
// scaled, and no text is cut off. These tests run at the test bed's 96 DPI
// and, with the label layout tests, in copies of this program at 144 and 192
// DPI (150 and 200 % scaling).
#include <algorithm>
#include <string>
#include <vector>
#include "ConfigTestSupport.h"
#include "support/DisplayDpi.h"
#include "support/TextFit.h"

namespace {

class DisplayScaleTest : public ConfigWindowTest {};

std::string AtDpi(const char* what) { return std::string(what) + " at " + std::to_string(DisplayDpi()) + " DPI"; }

// Within a pixel of the 96-DPI length scaled.
void ExpectScaled(int actual, int design, const std::string& what) {
    EXPECT_NEAR(actual, design * static_cast<double>(DisplayDpi()) / 96, 1.0) << what;
}

int IconSize(HWND image) {
    auto icon = reinterpret_cast<HICON>(SendMessageA(image, STM_GETICON, 0, 0));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

BOOL CALLBACK AddControl(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> ControlsOf(HWND form) {
    std::vector<HWND> controls;
    EnumChildWindows(form, &AddControl, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

TEST_F(DisplayScaleTest, PlacesSizesAndColumnWidthsAreScaled) {
    CreateConfigWindow();
    Form().Show();
    RECT client;
    GetClientRect(Form().Handle(), &client);
    ExpectScaled(client.right, 792, AtDpi("the client width"));

    struct Place {
        TControl* Control;
        int Left, Top, Width, Height;
        const char* Name;
    };
    auto& f = Form();
    const Place places[] = {
        {&f.StringGrid, 13, 7, 767, 213, "the folder table"},
        {&f.TimerInterval, 225, 223, 71, 21, "the interval box"},
        {&f.chkProcessSubFolderFiles, 385, 225, 276, 17, "the sub-folder check box"},
        {&f.grpBoxTip, 384, 250, 393, 65, "the tip's group"},
        {&f.imgProgramIcon, 384 + 9, 250 + 20, 32, 32, "the program icon"},
        {&f.lblTip, 48, 18, 329, 33, "the tip"},
    };
    for (const auto& place : places) {
        const TBounds bounds = place.Control->Bounds();
        ExpectScaled(bounds.Left, place.Left, AtDpi(place.Name));
        ExpectScaled(bounds.Top, place.Top, AtDpi(place.Name));
        ExpectScaled(bounds.Width, place.Width, AtDpi(place.Name));
        ExpectScaled(bounds.Height, place.Height, AtDpi(place.Name));
    }
    // Labels sized to their captions stand where the layout puts them.
    const Place labels[] = {
        {&f.Label1, 13, 227, 0, 0, "the interval's label"},
        {&f.lblConvertersPrompt, 13, 252, 0, 0, "the converters' label"},
        {&f.lblConvertersLink, 202, 252, 0, 0, "the converters' link"},
        {&f.lblAdditionalStyleSheets, 13, 277, 0, 0, "the style sheets' label"},
        {&f.lblStyleSheetsLink, 202, 277, 0, 0, "the style sheets' link"},
        {&f.lblDevelopmentRequest, 13, 302, 0, 0, "the development request"},
    };
    for (const auto& place : labels) {
        const TBounds bounds = place.Control->Bounds();
        ExpectScaled(bounds.Left, place.Left, AtDpi(place.Name));
        ExpectScaled(bounds.Top, place.Top, AtDpi(place.Name));
    }
    // The buttons keep their distance from the bottom edge.
    for (TButton* button : {&f.CloseBtn, &f.btnHelp}) {
        const TBounds bounds = button->Bounds();
        ExpectScaled(client.bottom - bounds.Top, 380 - 347, AtDpi(button->Text().c_str()));
        ExpectScaled(bounds.Width, 75, AtDpi(button->Text().c_str()));
        ExpectScaled(bounds.Height, 25, AtDpi(button->Text().c_str()));
    }
    // The table's columns and rows.
    const int widths[] = {43, 269, 57, 53, 66, 269};
    for (int col = 0; col < kTableColumns; ++col) {
        const RECT cell = f.StringGrid.CellRect(col, 0);
        ExpectScaled(cell.right - cell.left, widths[col], AtDpi("a column") + " " + std::to_string(col));
    }
    const RECT row = f.StringGrid.CellRect(colFolder, 1);
    ExpectScaled(row.bottom - row.top, 18, AtDpi("a row"));
    // The program icon is drawn at its scaled size, not stretched from another.
    EXPECT_EQ(IconSize(f.imgProgramIcon.Handle()), AtDisplayDpi(32)) << AtDpi("the program icon");
}

// The cell height the system draws "MS Sans Serif" at for a height asked.
int DrawnHeight(int height) {
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return metrics.tmHeight;
}

TEST_F(DisplayScaleTest, EveryControlTakesTheFontScaled) {
    CreateConfigWindow();
    Form().Show();
    // "MS Sans Serif" at 8 points: 11 pixels at 96 DPI.
    const int height = AtDisplayDpi(-11);
    const int drawn = DrawnHeight(height);
    for (HWND control : ControlsOf(Form().Handle())) {
        char kind[64] = {}, text[128] = {};
        GetClassNameA(control, kind, sizeof(kind));
        GetWindowTextA(control, text, sizeof(text));
        // The icon shows no text.
        if (control == Form().imgProgramIcon.Handle()) continue;
        EXPECT_EQ(FontHeightOf(control), height) << kind << " \"" << text << "\" " << AtDpi("");
        EXPECT_EQ(LineHeightIn(control), drawn) << kind << " \"" << text << "\" " << AtDpi("");
    }
}

TEST_F(DisplayScaleTest, NoTextIsCutOffWithTheReportGeneratorWarning) {
    CreateConfigWindow();
    Form().Show();
    ASSERT_TRUE(Form().lblTabulonWarning.Visible());
    ExpectEveryTextShown(Form().Handle());
}

TEST_F(DisplayScaleTest, NoTextIsCutOffWithTheReportGeneratorAndEveryEditorShown) {
    TempDir sheets;
    InstallReportGenerator(sheets.Path());
    StoreEntry("Folder1", "C:\\Jobs", 1, 0, "<None>");
    CreateConfigWindow();
    Form().Show();
    for (int col : {colFolder, colKappel, colStyleSheet}) {
        ClickCell(col, 1);
        ExpectEveryTextShown(Form().Handle());
    }
}

TEST_F(DisplayScaleTest, TheTableHeadingsFitTheirCells) {
    CreateConfigWindow();
    Form().Show();
    const auto& grid = Form().StringGrid;
    // A cell's text stands 2 pixels (at 96 DPI) from its left and top edges,
    // or less where it would otherwise not fit.
    const int indent = AtDisplayDpi(2);
    const int line = LineHeightIn(grid.Handle());
    for (int col = 0; col < kTableColumns; ++col) {
        for (int row = 0; row < kTableRows; ++row) {
            if (col != colNumber && row != 0) continue;
            const std::string& text = grid.Cells(col, row);
            const RECT cell = grid.CellRect(col, row);
            EXPECT_LE(std::min(indent, static_cast<int>(cell.right - cell.left - TextExtentIn(grid.Handle(), text).cx)) +
                          InkWidthIn(grid.Handle(), text),
                      cell.right - cell.left) << "\"" << text << "\" "
                                                                                         << AtDpi("");
            EXPECT_LE(indent + line, cell.bottom - cell.top) << "\"" << text << "\" " << AtDpi("");
        }
    }
}

// The tests above and the label layout tests, again at 150 and 200 %.
class OtherDisplayScaleTest : public ::testing::TestWithParam<UINT> {};

TEST_P(OtherDisplayScaleTest, TheWindowIsLaidOutForTheDisplay) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "started from the test bed's display only";
    EXPECT_EQ(RunTestsAtDisplayDpi(GetParam(), "DisplayScaleTest.*:LabelLayoutTest.*"), 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, OtherDisplayScaleTest, ::testing::Values(144u, 192u));

}  // namespace
