// Labels are painted beneath every windowed control: wherever a label's
// window meets another control's, the other control is what shows.
#include <string>
#include <vector>
#include "ConfigTestSupport.h"
#include "platform/Label.h"

namespace {

BOOL CALLBACK AddVisibleWindow(HWND window, LPARAM list) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> VisibleWindowsOf(HWND form) {
    std::vector<HWND> windows;
    EnumChildWindows(form, &AddVisibleWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The window that shows at a point of the screen: the form's child highest
// in the stacking order there, and so on down to the deepest one.
HWND ShownAt(HWND form, POINT screen) {
    HWND shown = form;
    for (;;) {
        POINT local = screen;
        ScreenToClient(shown, &local);
        HWND child = ChildWindowFromPointEx(shown, local, CWP_SKIPINVISIBLE);
        if (!child || child == shown) return shown;
        shown = child;
    }
}

std::string Describe(HWND window) {
    char kind[64] = {}, text[128] = {};
    GetClassNameA(window, kind, sizeof(kind));
    GetWindowTextA(window, text, sizeof(text));
    return std::string(kind) + " \"" + text + "\"";
}

// Every point where a label's window meets another control's window.
void ExpectNoLabelCoversAControl(HWND form) {
    const std::vector<HWND> windows = VisibleWindowsOf(form);
    int labels = 0;
    for (HWND label : windows) {
        if (!dynamic_cast<TLabel*>(TControl::FromHandle(label))) continue;
        ++labels;
        RECT labelRect;
        GetWindowRect(label, &labelRect);
        for (HWND other : windows) {
            if (other == label || IsChild(other, label)) continue;
            RECT otherRect, common;
            GetWindowRect(other, &otherRect);
            if (!IntersectRect(&common, &labelRect, &otherRect)) continue;
            int covered = 0;
            for (LONG y = common.top; y < common.bottom; ++y)
                for (LONG x = common.left; x < common.right; ++x)
                    if (ShownAt(form, POINT{x, y}) == label) ++covered;
            EXPECT_EQ(covered, 0) << Describe(label) << " covers " << Describe(other);
        }
    }
    EXPECT_GE(labels, 6);
}

class LabelLayoutTest : public ConfigWindowTest {};

TEST_F(LabelLayoutTest, NoLabelCoversAControlWithTheReportGeneratorWarning) {
    CreateConfigWindow();
    ASSERT_FALSE(Form().ReportGeneratorInstalled);
    Form().Show();
    ASSERT_TRUE(Form().lblTabulonWarning.Visible());
    ExpectNoLabelCoversAControl(Form().Handle());
}

TEST_F(LabelLayoutTest, NoLabelCoversAControlWithTheReportGeneratorAndEveryEditorShown) {
    TempDir sheets;
    InstallReportGenerator(sheets.Path());
    CreateConfigWindow();
    Form().Show();
    // The editors of the row's other cells lie over the table, above it.
    for (int col : {colFolder, colKappel, colStyleSheet}) {
        ClickCell(col, 1);
        ExpectNoLabelCoversAControl(Form().Handle());
    }
}

}  // namespace
