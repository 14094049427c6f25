/*
 * Builds the help window and writes its whole text into a read-only rich edit control, piece by
 * piece. FormCreate calls the small helpers in reading order, and each adds its piece where the
 * last one ended, so the order of the calls is the order of the text. Style, bullets and indent
 * are settings of the control that last until changed, which is why the helpers set them and put
 * them back.
 */
#include "help/HelpForm.h"

THelpDisplayForm* HelpDisplayForm = nullptr;

// Both controls take the form itself as their first argument, so the TForm base has to be built
// before them, as the language ensures.
THelpDisplayForm::THelpDisplayForm()
    : TForm(TFormParams{"Halvorn Help", 764, 644}),
      reHelpText(*this, {14, 16, 737, 585}, {.ReadOnly = true, .WordWrap = true, .ScrollBars = false, .ScrollWhenTextOverflows = true}),
      btnClose(*this, "Close", {352, 611, 75, 25}) {
    // The handler holds a bare pointer to the form. The button is a member of that form, so the
    // two go together.
    btnClose.OnClick = [this] { btnCloseClick(); };
    CancelButton = &btnClose;
}

// Hiding keeps the form and its text, so showing it again needs no second run of FormCreate.
void THelpDisplayForm::btnCloseClick() { Hide(); }

// Sets the style itself and so does not depend on what the call before it left behind.
void THelpDisplayForm::Plain(const std::string& text) {
    reHelpText.SetInsertStyle(TTextStyle::Plain);
    reHelpText.Insert(text);
}

// Goes back to plain at the end because LineBreak inserts without choosing a style and would
// otherwise carry on in bold.
void THelpDisplayForm::Bold(const std::string& text) {
    reHelpText.SetInsertStyle(TTextStyle::Bold);
    reHelpText.Insert(text);
    reHelpText.SetInsertStyle(TTextStyle::Plain);
}

// Ends the current paragraph. A second call straight after it leaves an empty line, which is how
// the sections below are kept apart.
void THelpDisplayForm::LineBreak() { reHelpText.Insert("\r\n"); }

// Numbering and indent belong to paragraphs, not to characters, so they hold for the paragraph
// being written and pass on to those that LineBreak opens after it.
void THelpDisplayForm::BeginBullets() {
    reHelpText.SetNumbering(TNumberingStyle::Bullet);
    reHelpText.SetStartIndent(10);
}

// Undoes both settings of BeginBullets. Leaving out either one would carry the bullet or the
// indent into the text that follows.
void THelpDisplayForm::EndBullets() {
    reHelpText.SetNumbering(TNumberingStyle::None);
    reHelpText.SetStartIndent(0);
}

// Only adds text and clears nothing, so a second run on the same form would show the help twice.
void THelpDisplayForm::FormCreate() {
    // The inserts below go in at the current position, so it is first moved behind whatever the
    // control already holds.
    reHelpText.MoveToEnd();
    LineBreak();

    // This heading carries its line break inside the bold text, so the LineBreak after it already
    // makes the empty line.
    Bold("Halvorn Utility Program\r\n");
    LineBreak();

    // The compiler joins neighbouring literals with nothing between them, so a piece that is
    // continued on the next line must end in its own space.
    Plain("The Halvorn utility program (Halvorn.exe) is a program that allows you to have downloaded Fieldora jobs "
          "automatically processed to:");
    LineBreak();

    BeginBullets();
    Plain("Create Velmark files");
    LineBreak();
    Plain("Create Kappel files");
    LineBreak();
    Plain("Create reports and specialised data format files by applying selected style sheet(s)");
    LineBreak();
    // Comes after the line break that closes the third item. Called before it, it would take the
    // bullet off that item, which would still be the current paragraph.
    EndBullets();
    LineBreak();

    Bold("Note:");
    // No helper puts a space between two calls. Text that carries on a sentence therefore starts
    // or ends with one, as here after the bold "Note:".
    Plain(" The Halvorn utility program relies on the converters that will have been installed by Orvane programs "
          "such as Deskvane or Syncrosa to do the actual job file conversion work.");
    Plain(" If the appropriate converter(s) are not available the conversion process will fail and an error message "
          "will be reported.");
    Plain(" To ensure that you have the latest converters installed on your computer you can use the link available "
          "on the ");
    Bold("Halvorn");
    Plain(" form (presented by clicking on the program icon in the notifications area in the taskbar) to get the "
          "latest available converters.");
    LineBreak();
    LineBreak();

    Plain("The ");
    Bold("Tabulon");
    Plain(" program, if not already installed, can be installed from the link presented. This allows the "
          "application of selected style sheets for producing reports and specialised data format files.");
    Plain("You can download additional style sheets from the link provided.");
    LineBreak();
    LineBreak();

    Plain("Configure the utility program to carry out the automated file conversions by initially selecting a folder "
          "that will contain Fieldora job files that you wish to have automatically converted.");
    Plain(" You can enter the appropriate folder name into the ");
    Bold("Folder");
    Plain(" field in the presented grid or use the ");
    Bold("Browse...");
    Plain(" button presented in the right-hand column to assist in locating the appropriate folder.");
    LineBreak();
    LineBreak();

    Plain("If you wish to apply a style sheet to the job files in the selected folder then choose the style sheet "
          "from those shown in the drop-down list in the ");
    // Names of fields, buttons and menu items are typed out in this text and not read from the
    // controls, so a caption renamed elsewhere has to be changed here by hand.
    Bold("Style sheet to apply");
    Plain(" field. The presented style sheets are those available in the folder that has been chosen in the ");
    Bold("Tabulon");
    Plain(" utility program for style sheet (output format) selection.");
    Plain(" Note that if you want to have more than one style sheet applied to each of the files in a given folder "
          "you can achieve this by specifying the same folder multiple times in the grid and choosing a different "
          "style sheet for each folder reference.");
    Plain(" The created output files are named as follows: <Job file name>(<Style sheet name>).<File extension "
          "defined in style sheet>.");
    Plain(" This means that even if multiple reports generated from the same job file have the same file extension "
          "(eg .htm) they can still all be written into the same folder.");
    Plain(" If you place Velmark files in a folder nominated for style sheet application then the style sheet(s) "
          "will be applied to this file without the need for a Fieldora job.");
    LineBreak();
    LineBreak();

    Plain("Set the the ");
    Bold("Kappel File");
    Plain(" and ");
    Bold("Velmark File");
    Plain(" fields to Yes or No depending on whether or not you want files of these types automatically created "
          "from the job files located in the referenced folder.");
    Plain(" Note that if you are simply placing Velmark files in the folder to have one or more style sheets "
          "applied to automatically create reports or custom format files then these fields can be left set to No.");
    LineBreak();
    LineBreak();

    Plain("The ");
    Bold("Time interval for file conversion (seconds)");
    Plain(" field allows you to specify (in seconds) how often the utility program is to check the specified "
          "folders to see if there are any new job files to be converted.");
    Plain(" Note that if you quickly place a number job files into the watched folders, it may take several time "
          "interval iterations in order to complete all the conversion and style sheet applications.");
    Plain(" You could also be presented with Tabulon error messages if there are too many processes trying to "
          "carry out the conversions and transformations at the same time.");
    // The 10 seconds are plain words here, tied to no constant, and need changing along with the
    // limit they describe.
    Plain(" If this occurs, clear the error messages and then the conversion or style sheet application will be "
          "carried out on the next time interval iteration.  The minimum time interval allowed is 10 seconds.");
    LineBreak();
    LineBreak();

    Plain("The ");
    Bold("Process job and Velmark files located in sub-folders");
    Plain(" check box allows you to specify whether job or Velmark files in sub-folders under the specified folders "
          "are also to be processed.");
    LineBreak();
    LineBreak();

    Plain("You can check the ");
    Bold("Pause");
    Plain(" option in the right click menu on the program's icon in the taskbar notifications area to pause the "
          "operation of the program.");
    Plain(" It will then stop processing the job files in the specified folders until the ");
    Bold("Pause");
    Plain(" option is unchecked again.  Use the ");
    Bold("Exit");
    // The last paragraph gets no line break, so no empty line trails at the end of the text.
    Plain(" option in the menu to stop the program running.");

    // Where the text runs longer than the control, the reader starts at its top.
    reHelpText.ScrollToTop();
}
