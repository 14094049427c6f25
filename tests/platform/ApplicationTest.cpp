#include <atomic>
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/PopupMenu.h"
#include "platform/Timer.h"
#include "support/ModalWindowUser.h"
#include "support/TestSupport.h"

namespace {

class ApplicationTest : public HalvornTest {};

TEST_F(ApplicationTest, AnErrorLeavingAHandlerIsShownInTheErrorBoxAndGoesNoFurther) {
    Application().Guard([] { throw Exception("The registry value \"ConvertToKappel\" is missing"); });
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(messages->Shown[0].Text, "The registry value \"ConvertToKappel\" is missing.");
    EXPECT_EQ(messages->Shown[0].Caption, "Halvorn");
    EXPECT_TRUE(messages->Shown[0].Type & MB_ICONERROR);
}

TEST_F(ApplicationTest, ShowingExceptionHoldsWhileTheErrorBoxIsOpen) {
    bool openInside = false;
    messages->OnShow = [&](const ShownMessage&) { openInside = Application().ShowingException(); };
    Application().Guard([] { throw Exception("boom"); });
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(Application().ShowingException());
}

TEST_F(ApplicationTest, EveryBoxCutsAVeryLongTextToAThousandCharactersAndAnEllipsis) {
    struct Case {
        size_t length;
        size_t shown;
        bool cut;
    } cases[] = {{999, 999, false}, {1000, 1000, false}, {1001, 1003, true}, {64000, 1003, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        messages->Shown.clear();
        MessageDlgOk(text, TMsgDlgType::mtError);
        ShowMessage(text);
        ASSERT_EQ(messages->Shown.size(), 2u);
        for (const auto& shown : messages->Shown) {
            EXPECT_EQ(shown.Text.size(), c.shown);
            EXPECT_EQ(shown.Text.compare(0, 999, text, 0, 999), 0);
            EXPECT_EQ(shown.Text.size() >= 3 && shown.Text.substr(shown.Text.size() - 3) == "...", c.cut);
        }
    }
    // An error that leaves a handler goes through the same place.
    messages->Shown.clear();
    Application().Guard([] { throw Exception("The registry value \"" + std::string(64000, 'v') + "\" is missing"); });
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_EQ(messages->Shown[0].Text.size(), 1003u);
}

TEST_F(ApplicationTest, TimerTicksThroughTheMessageLoopAndZeroStopsIt) {
    TTimer timer(0);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    EXPECT_FALSE(timer.Running());
    timer.SetInterval(10);
    EXPECT_TRUE(timer.Running());
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 2; }, 5000));
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Running());
}

TEST_F(ApplicationTest, MenuItemsAreFoundByCaptionAndAutoCheckToggles) {
    TPopupMenu menu;
    menu.Add("Halvorn Configuration");
    TMenuItem& pause = menu.Add("&Pause");
    pause.AutoCheck = true;
    EXPECT_EQ(menu.Find("pause"), &pause);
    EXPECT_EQ(menu.Find("Exit"), nullptr);
    pause.Click();
    EXPECT_TRUE(pause.Checked());
    pause.Click();
    EXPECT_FALSE(pause.Checked());
}

// The real path: a system message box, found on screen, read and answered.
TEST(RealMessageBoxTest, TheSystemHostShowsARealBoxThatIsReadAndClosedWithOk) {
    auto previous = Application().SetModalHost(std::make_unique<TSystemModalHost>());
    std::atomic<bool> pressed{false};
    std::string seen;
    ModalWindowUser user([] { return FindWindowA("#32770", "Error"); },
                         [&](HWND box) {
                             char text[256] = {};
                             GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
                             seen = text;
                             PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                             pressed = true;
                         });
    MessageDlgOk("Minimum time interval allowed is 10 seconds", TMsgDlgType::mtError);
    user.Join();
    Application().SetModalHost(std::move(previous));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(seen, "Minimum time interval allowed is 10 seconds");
}

}  // namespace
