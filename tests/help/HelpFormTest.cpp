// The help window, read back from the rich-text control itself: its text, the
// bold state of every run and the numbering and indents of every paragraph.
#include <richedit.h>
#include <string>
#include <vector>
#include "help/HelpForm.h"
#include "platform/Application.h"
#include "support/TestSupport.h"

namespace {

// A stretch of text with a single bold state. The split into runs belongs to the table, not to the
// control: the Note paragraph lists several plain runs in a row, and they are checked as separate
// ranges, so the control may merge neighbours of the same style without a test failing.
struct TextRun {
    std::string Text;
    bool Bold = false;
};
TextRun P(const std::string& text) { return {text, false}; }
TextRun B(const std::string& text) { return {text, true}; }

enum ParagraphKind { Normal, Bulleted };
// Empty Runs stand for a blank line, which still costs a line break in ExpectedText and one
// character position in ExpectDocumentFormatted.
struct ExpectedParagraph {
    ParagraphKind Kind;
    std::vector<TextRun> Runs;
};

// The help document, paragraph by paragraph; the last one has no line break.
const std::vector<ExpectedParagraph>& HelpDocument() {
    // Built on the first call and shared afterwards, so the text comparison and the format checks
    // work from the same table. The wording is compared character for character, spacing included,
    // so a change to the help text has to be made here as well.
    static const std::vector<ExpectedParagraph> document = {
    {Normal, {}},
    {Normal,
     {B("Halvorn Utility Program")}},
    {Normal, {}},
    {Normal,
     {P("The Halvorn utility program (Halvorn.exe) is a program that allows you to have downloaded "
        "Fieldora jobs automatically processed to:")}},
    {Bulleted,
     {P("Create Velmark files")}},
    {Bulleted,
     {P("Create Kappel files")}},
    {Bulleted,
     {P("Create reports and specialised data format files by applying selected style sheet(s)")}},
    {Normal, {}},
    {Normal,
     {B("Note:"),
      P(" The Halvorn utility program relies on the converters that will have been installed by "
        "Orvane programs such as Deskvane or Syncrosa to do the actual job file conversion work."),
      P(" If the appropriate converter(s) are not available the conversion process will fail and "
        "an error message will be reported."),
      P(" To ensure that you have the latest converters installed on your computer you can use the "
        "link available on the "),
      B("Halvorn"),
      P(" form (presented by clicking on the program icon in the notifications area in the "
        "taskbar) to get the latest available converters.")}},
    {Normal, {}},
    {Normal,
     {P("The "),
      B("Tabulon"),
      P(" program, if not already installed, can be installed from the link presented. This allows "
        "the application of selected style sheets for producing reports and specialised data "
        "format files."),
      P("You can download additional style sheets from the link provided.")}},
    {Normal, {}},
    {Normal,
     {P("Configure the utility program to carry out the automated file conversions by initially "
        "selecting a folder that will contain Fieldora job files that you wish to have "
        "automatically converted."),
      P(" You can enter the appropriate folder name into the "),
      B("Folder"),
      P(" field in the presented grid or use the "),
      B("Browse..."),
      P(" button presented in the right-hand column to assist in locating the appropriate folder.")}},
    {Normal, {}},
    {Normal,
     {P("If you wish to apply a style sheet to the job files in the selected folder then choose "
        "the style sheet from those shown in the drop-down list in the "),
      B("Style sheet to apply"),
      P(" field. The presented style sheets are those available in the folder that has been chosen "
        "in the "),
      B("Tabulon"),
      P(" utility program for style sheet (output format) selection."),
      P(" Note that if you want to have more than one style sheet applied to each of the files in "
        "a given folder you can achieve this by specifying the same folder multiple times in the "
        "grid and choosing a different style sheet for each folder reference."),
      P(" The created output files are named as follows: <Job file name>(<Style sheet name>).<File "
        "extension defined in style sheet>."),
      P(" This means that even if multiple reports generated from the same job file have the same "
        "file extension (eg .htm) they can still all be written into the same folder."),
      P(" If you place Velmark files in a folder nominated for style sheet application then the "
        "style sheet(s) will be applied to this file without the need for a Fieldora job.")}},
    {Normal, {}},
    {Normal,
     {P("Set the the "),
      B("Kappel File"),
      P(" and "),
      B("Velmark File"),
      P(" fields to Yes or No depending on whether or not you want files of these types "
        "automatically created from the job files located in the referenced folder."),
      P(" Note that if you are simply placing Velmark files in the folder to have one or more "
        "style sheets applied to automatically create reports or custom format files then these "
        "fields can be left set to No.")}},
    {Normal, {}},
    {Normal,
     {P("The "),
      B("Time interval for file conversion (seconds)"),
      P(" field allows you to specify (in seconds) how often the utility program is to check the "
        "specified folders to see if there are any new job files to be converted."),
      P(" Note that if you quickly place a number job files into the watched folders, it may take "
        "several time interval iterations in order to complete all the conversion and style sheet "
        "applications."),
      P(" You could also be presented with Tabulon error messages if there are too many processes "
        "trying to carry out the conversions and transformations at the same time."),
      P(" If this occurs, clear the error messages and then the conversion or style sheet "
        "application will be carried out on the next time interval iteration.  The minimum time "
        "interval allowed is 10 seconds.")}},
    {Normal, {}},
    {Normal,
     {P("The "),
      B("Process job and Velmark files located in sub-folders"),
      P(" check box allows you to specify whether job or Velmark files in sub-folders under the "
        "specified folders are also to be processed.")}},
    {Normal, {}},
    {Normal,
     {P("You can check the "),
      B("Pause"),
      P(" option in the right click menu on the program's icon in the taskbar notifications area "
        "to pause the operation of the program."),
      P(" It will then stop processing the job files in the specified folders until the "),
      B("Pause"),
      P(" option is unchecked again.  Use the "),
      B("Exit"),
      P(" option in the menu to stop the program running.")}},
    };
    return document;
}

// Joins the runs without separators, so the spaces between them must be part of the runs
// themselves. As the first paragraph is empty, the result begins with a line break: "\r\nHalvorn
// Utility Program\r\n\r\nThe Halvorn utility program...".
std::string ExpectedText() {
    std::string text;
    const auto& document = HelpDocument();
    for (size_t i = 0; i < document.size(); ++i) {
        for (const TextRun& run : document[i].Runs) text += run.Text;
        // Breaks go between paragraphs, not after the last one; a trailing break here would make
        // the comparisons with the control's text fail.
        if (i + 1 < document.size()) text += "\r\n";
    }
    return text;
}

// Reads the text through the rich-edit interface, converted to the ANSI code page. With GT_USECRLF
// in flags a paragraph mark comes back as two characters, CR and LF, although the control counts
// it as one position.
std::string TextOf(HWND control, DWORD flags) {
    std::string text(64 * 1024, '\0');
    GETTEXTEX query{};
    // The size is in bytes and includes the terminating null, so at most 65535 characters fit; a
    // longer text would come back cut short and compare unequal.
    query.cb = static_cast<DWORD>(text.size());
    query.flags = flags;
    query.codepage = CP_ACP;
    LRESULT got =
        SendMessageA(control, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query), reinterpret_cast<LPARAM>(text.data()));
    // The result is the number of characters copied without the null. Trimming to it drops the
    // unused zero bytes, which would otherwise count in the comparison, and a failed read becomes
    // an empty string.
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

// The same text by way of the standard window message, which any program can send to a control
// without knowing that it is rich text.
std::string WindowTextOf(HWND control) {
    std::string text(64 * 1024, '\0');
    LRESULT got = SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

// The format is read through the selection, so this moves the selection to the characters from
// start up to but not including end, and leaves it there. In the result, dwMask tells which
// attributes are uniform over that range.
CHARFORMAT2A CharFormatOf(HWND control, LONG start, LONG end) {
    SendMessageA(control, EM_SETSEL, start, end);
    CHARFORMAT2A format{};
    // The control tells the versions of this structure apart by its size, so it must be set before
    // the call; the same goes for PARAFORMAT2 below.
    format.cbSize = sizeof(format);
    SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
}

// An empty selection is enough, as paragraph formats apply to the whole paragraph holding the
// caret. This moves the selection too.
PARAFORMAT2 ParaFormatAt(HWND control, LONG position) {
    SendMessageA(control, EM_SETSEL, position, position);
    PARAFORMAT2 format{};
    format.cbSize = sizeof(format);
    SendMessageA(control, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    return format;
}

RECT ClientBoundsOf(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // The rectangle is converted as two points, its top left and bottom right corners, from screen
    // coordinates to the parent's client area, where the layout's figures apply.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class HelpFormTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        // The help window is never the main form: closing it must not end the program.
        Application().CreateForm(mainForm_, TFormParams{"Main"});
        Application().CreateForm(HelpDisplayForm);
        help_ = HelpDisplayForm;
        // The tests go on using this handle after the form has been hidden and shown again, so the
        // control must keep the same window throughout.
        text_ = help_->reHelpText.Handle();
    }

    // Every paragraph's formats and every run's character style, read from the control.
    void ExpectDocumentFormatted() {
        // The positions below are computed from the expected text, so they mean something only if
        // the control holds exactly that text. On a difference the assertion leaves this method
        // before any format is read.
        ASSERT_EQ(TextOf(text_, GT_USECRLF), ExpectedText());
        // Counts characters as the control does. The empty paragraph 0 takes position 0 for its
        // mark, the 23 characters of the title run from 1 up to 24, its mark is at 24, and
        // paragraph 2 starts at 25.
        LONG position = 0;
        const auto& document = HelpDocument();
        for (size_t i = 0; i < document.size(); ++i) {
            const ExpectedParagraph& paragraph = document[i];
            SCOPED_TRACE("paragraph " + std::to_string(i));
            PARAFORMAT2 para = ParaFormatAt(text_, position);
            const bool bulleted = paragraph.Kind == Bulleted;
            EXPECT_TRUE(para.dwMask & PFM_NUMBERING);
            EXPECT_EQ(para.wNumbering, bulleted ? PFN_BULLET : 0);
            // Indents are in twips, 20 to the point. A bulleted paragraph starts 10 points in, and
            // its following lines are offset by another 10 from there, since dxOffset is relative
            // to the first line.
            EXPECT_EQ(para.dxStartIndent, bulleted ? 200 : 0);
            EXPECT_EQ(para.dxOffset, bulleted ? 200 : 0);
            for (const TextRun& run : paragraph.Runs) {
                SCOPED_TRACE("run \"" + run.Text + "\"");
                // Bytes serve as character positions because the table's text is plain ASCII; a
                // multi-byte character would shift all later ranges.
                const LONG end = position + static_cast<LONG>(run.Text.size());
                CHARFORMAT2A chars = CharFormatOf(text_, position, end);
                // A set mask bit means the whole range shares the effect.
                EXPECT_TRUE(chars.dwMask & CFM_BOLD);
                EXPECT_EQ((chars.dwEffects & CFE_BOLD) != 0, run.Bold);
                EXPECT_TRUE(chars.dwMask & CFM_ITALIC);
                EXPECT_TRUE(chars.dwMask & CFM_UNDERLINE);
                EXPECT_TRUE(chars.dwMask & CFM_STRIKEOUT);
                EXPECT_EQ(chars.dwEffects & (CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), 0u);
                position = end;
            }
            // One position, not the two characters that GT_USECRLF yields; adding two would push
            // the ranges further off with each paragraph.
            position += 1;  // the paragraph mark
        }
    }

    TForm* mainForm_ = nullptr;
    THelpDisplayForm* help_ = nullptr;
    HWND text_ = nullptr;
};

TEST_F(HelpFormTest, IsCreatedHiddenWithItsCaptionSizeAndControls) {
    EXPECT_FALSE(help_->Visible());
    EXPECT_EQ(help_->Caption(), "Halvorn Help");
    RECT client;
    GetClientRect(help_->Handle(), &client);
    // A client rectangle starts at 0, 0, so right and bottom are the width and height. The figures
    // here are unscaled pixels and hold at 96 DPI; at 144 the width would be 1146.
    EXPECT_EQ(client.right, 764);
    EXPECT_EQ(client.bottom, 644);
    const LONG style = GetWindowLongA(help_->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);

    RECT text = ClientBoundsOf(text_);
    EXPECT_EQ(text.left, 14);
    EXPECT_EQ(text.top, 16);
    EXPECT_EQ(text.right - text.left, 737);
    EXPECT_EQ(text.bottom - text.top, 585);
    const LONG textStyle = GetWindowLongA(text_, GWL_STYLE);
    EXPECT_TRUE(textStyle & ES_READONLY);
    EXPECT_TRUE(textStyle & ES_MULTILINE);
    // One mask for three styles, so any of them being set fails the check. Without ES_AUTOHSCROLL,
    // long lines wrap at the control's width.
    EXPECT_FALSE(textStyle & (WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL));

    RECT close = ClientBoundsOf(help_->btnClose.Handle());
    EXPECT_EQ(close.left, 352);
    EXPECT_EQ(close.top, 611);
    EXPECT_EQ(close.right - close.left, 75);
    EXPECT_EQ(close.bottom - close.top, 25);
    EXPECT_EQ(help_->btnClose.Text(), "Close");
    EXPECT_EQ(help_->CancelButton, &help_->btnClose);

    // Tab order: the text first, then the button.
    EXPECT_EQ(GetWindow(help_->Handle(), GW_CHILD), text_);
    // Tabbing follows the z-order of sibling windows: GW_CHILD gives the topmost child and
    // GW_HWNDNEXT the one below it.
    EXPECT_EQ(GetWindow(text_, GW_HWNDNEXT), help_->btnClose.Handle());
}

TEST_F(HelpFormTest, TheTextIsTheWholeDocumentInOrder) {
    EXPECT_EQ(TextOf(text_, GT_USECRLF), ExpectedText());
    EXPECT_EQ(WindowTextOf(text_), ExpectedText());
    EXPECT_EQ(help_->reHelpText.Text(), ExpectedText());
}

// The form has not been shown at this point, so the formatting must be complete once the form is
// created.
TEST_F(HelpFormTest, BoldRunsAndBulletedParagraphsAreExactlyTheDocumentsOwn) { ExpectDocumentFormatted(); }

TEST_F(HelpFormTest, TheTextIsReadOnly) {
    SendMessageA(text_, EM_SETSEL, 0, 0);
    // Sent straight to the control, the character is dealt with before the text is read. With the
    // caret at 0, an accepted x would appear ahead of the first line break.
    SendMessageA(text_, WM_CHAR, 'x', 0);
    EXPECT_EQ(TextOf(text_, GT_USECRLF), ExpectedText());
}

TEST_F(HelpFormTest, ShowingTwiceShowsOneWindowWithTheTextOnce) {
    help_->Show();
    help_->Show();
    EXPECT_TRUE(help_->Visible());
    // Loading the text again on the second Show without clearing the first would double it and
    // fail here.
    EXPECT_EQ(TextOf(text_, GT_USECRLF), ExpectedText());
}

TEST_F(HelpFormTest, TheCloseButtonHidesAndTheNextShowHasTheSameFormattedText) {
    help_->Show();
    SendMessageA(help_->btnClose.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !help_->Visible(); }, 5000));
    help_->Show();
    EXPECT_TRUE(help_->Visible());
    ExpectDocumentFormatted();
}

TEST_F(HelpFormTest, TheTitleBarCloseOnlyHides) {
    help_->Show();
    // Posted, not sent, so the close is handled when the queue is next emptied, during the wait.
    PostMessageA(help_->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !help_->Visible(); }, 5000));
    // Hiding must leave the window itself alive, because the next Show brings back the same form
    // with its text.
    EXPECT_TRUE(IsWindow(help_->Handle()));
    EXPECT_FALSE(Application().Terminated());
    help_->Show();
    ExpectDocumentFormatted();
}

TEST_F(HelpFormTest, EscInTheTextHidesTheWindow) {
    help_->Show();
    SetFocus(text_);
    ASSERT_EQ(GetFocus(), text_);
    // Posted keys pass through the message loop, where a form can act on Esc before the focused
    // control sees it. The last argument carries repeat count 1 and scan code 1, the Esc key; the
    // release below adds the two top bits, for a key that was down and is going up.
    PostMessageA(text_, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(text_, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
    EXPECT_TRUE(WaitUntil([&] { return !help_->Visible(); }, 5000));
    EXPECT_EQ(TextOf(text_, GT_USECRLF), ExpectedText());
}

}  // namespace
