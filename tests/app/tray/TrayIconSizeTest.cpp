// The notification area shows small icons: the tray icon is the program
// icon's image made for the size the system asks small icons to have, which
// grows with the display's scaling. Run at the test bed's 96 DPI and in
// copies of this program at 144 and 192 DPI.
#include "app/tray/ConvertControl.h"
#include "config/DefineFolders.h"
#include "platform/Application.h"
#include "support/DisplayDpi.h"
#include "support/TestSupport.h"

namespace {

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

class TrayIconSizeTest : public HalvornTest {};

TEST_F(TrayIconSizeTest, TheTrayIconIsMadeForTheSmallIconSize) {
    Application().CreateForm(TrayForm);
    Application().CreateForm(DefineFoldersForm);
    const int small = GetSystemMetrics(SM_CXSMICON);
    EXPECT_EQ(small, AtDisplayDpi(16));
    EXPECT_EQ(IconWidth(TrayForm->IconData.hIcon), small) << "at " << DisplayDpi() << " DPI";
}

class OtherDisplayScaleTest : public ::testing::TestWithParam<UINT> {};

TEST_P(OtherDisplayScaleTest, TheTrayIconIsMadeForTheDisplay) {
    if (DisplayDpi() != 96) GTEST_SKIP() << "started from the test bed's display only";
    EXPECT_EQ(RunTestsAtDisplayDpi(GetParam(), "TrayIconSizeTest.*"), 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, OtherDisplayScaleTest, ::testing::Values(144u, 192u));

}  // namespace
