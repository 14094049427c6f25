// The style sheet file, the report extension it declares, the report
// generator's path and its launch through the shell.
#include <windows.h>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "app/pass/StyleSheet.h"
#include "platform/Exception.h"

namespace {

// Checks the steps from a style sheet's name to a finished report: finding its file, reading the
// extension it declares, naming the report, finding the generator and starting it. The tests that
// go through TrayForm call CreateForms first; the others call static or free functions and need no
// form. Style sheet files and the generator's registration are shared through the fixture, so a
// test sets up the state it needs before it asks.
class StyleSheetTest : public JobTest {};

// The search is case-sensitive and falls back to "xml". After "select=" two characters are
// skipped, whatever they are, and the value ends at the next single quote: select="'htm'" gives
// htm, and select=""htm gives htm too. In "  fileExt=txt'" the first eight characters, "  fileEx",
// go, which leaves t=txt.
TEST_F(StyleSheetTest, TheReportExtensionIsReadFromTheFirstLineThatMentionsFileExt) {
    struct Case {
        const char* content;
        const char* extension;
    } cases[] = {
        {"<xsl:variable name=\"fileExt\" select=\"'htm'\"/>\r\n", "htm"},
        {"<xsl:stylesheet>\r\n<xsl:output method=\"html\"/>\r\n</xsl:stylesheet>\r\n", "xml"},
        {"", "xml"},
        {"<a/>\r\n<xsl:variable name=\"fileExt\" select=\"'csv'\"/>\r\n<xsl:variable name=\"fileExt\" select=\"'htm'\"/>", "csv"},
        {"<xsl:variable name=\"FileExt\" select=\"'htm'\"/>\r\n", "xml"},
        {"<xsl:variable name=\"fileExt\" select=\"''\"/>\r\n", ""},
        // Without "select=" the line's first eight characters go.
        {"  fileExt=txt'\r\n", "t=txt"},
        // Without a single quote the whole rest stays.
        {"fileExt select=\"\"htm\r\n", "htm"},
        {"<a/>\r<xsl:variable name=\"fileExt\" select=\"'txt'\"/>\r<b/>", "txt"},
        {"<a/>\n<xsl:param select=\"'pdf'\" name=\"fileExt\"/>\n", "pdf"},
    };
    for (const auto& c : cases) {
        const std::string path = styleSheets.Path() + "Case.xsl";
        WriteTextFile(path, c.content);
        // Preset so that an extension never assigned differs from one declared empty, which is a
        // valid result here.
        std::string extension = "unset";
        TTrayForm::GetStyleSheetFileExt(path, extension);
        EXPECT_EQ(extension, c.extension) << c.content;
    }
}

// A missing file throws, whereas an empty one counts as declaring nothing and yields "xml".
TEST_F(StyleSheetTest, AStyleSheetThatCannotBeReadIsAnError) {
    std::string extension;
    EXPECT_THROW(TTrayForm::GetStyleSheetFileExt(styleSheets.Path() + "Missing.xsl", extension), EInOutError);
}

TEST_F(StyleSheetTest, OnlyExtensionsThatNameAFileBesideTheInputAreSound) {
    for (const char* sound : {"xml", "htm", "", "tar.gz", "report-1", "r p t"})
        EXPECT_TRUE(IsSoundReportExtension(sound)) << sound;
    // The extension ends up inside a quoted path on the generator's command line, so a quote in it
    // would close that path and begin another argument. Single dots and spaces do no harm there.
    for (const char* unsound :
         {"htm\" \"C:\\evil", "\"", "htm\\..\\x", "htm/x", "..", "a..b", "a:b", "a*b", "a?b", "a<b", "a>b", "a|b", "a\tb"})
        EXPECT_FALSE(IsSoundReportExtension(unsound)) << unsound;
}

TEST_F(StyleSheetTest, ReportNamesKeepTheInputsBaseNameAndCarryTheStyleSheetName) {
    EXPECT_EQ(ReportFileName("Survey 12.job", "Stakeout", "htm"), "Survey 12(Stakeout).htm");
    // A job and an export with the same base name share one report name.
    EXPECT_EQ(ReportFileName("Survey 12.vmk", "Stakeout", "htm"), "Survey 12(Stakeout).htm");
    EXPECT_EQ(ReportFileName("a.b.job", "S", "xml"), "a.b(S).xml");
    // The dot stays even when the extension is empty.
    EXPECT_EQ(ReportFileName("a.job", "S", ""), "a(S).");
}

TEST_F(StyleSheetTest, TheXslFileComesBeforeTheXsltFile) {
    CreateForms();
    styleSheets.Add("Both.xsl", "htm");
    styleSheets.Add("Both.xslt", "txt");
    styleSheets.Add("Newer.xslt", "txt");
    EXPECT_EQ(TrayForm->StyleSheetPath("Both"), styleSheets.Path() + "Both.xsl");
    EXPECT_EQ(TrayForm->StyleSheetPath("Newer"), styleSheets.Path() + "Newer.xslt");
    // When no .xsl file exists, the .xslt path is returned without a check that it exists.
    EXPECT_EQ(TrayForm->StyleSheetPath("Absent"), styleSheets.Path() + "Absent.xslt");
    // A directory named like the .xsl file is no style sheet.
    MakeDirectory(styleSheets.Path() + "Folder.xsl");
    EXPECT_EQ(TrayForm->StyleSheetPath("Folder"), styleSheets.Path() + "Folder.xslt");
}

TEST_F(StyleSheetTest, WithoutTheUsersReportGeneratorKeyTheStyleSheetIsTheBareName) {
    ClearOrvaneRegistry();
    CreateForms();
    EXPECT_EQ(TrayForm->StyleSheetPath("Stakeout"), "Stakeout.xslt");
}

// Callers must go by the returned flag, not the path: an empty or missing install folder still
// fills in "\Tabulon.exe", while a missing key leaves the string untouched.
TEST_F(StyleSheetTest, TheReportGeneratorPathComesFromTheMachineKeysInstallFolder) {
    CreateForms();
    struct Case {
        const char* folder;
        bool known;
        const char* path;
    } cases[] = {{"C:\\Tabulon", true, "C:\\Tabulon\\Tabulon.exe"},
                 {"C:\\Tabulon\\", true, "C:\\Tabulon\\Tabulon.exe"},
                 {"", false, "\\Tabulon.exe"}};
    for (const auto& c : cases) {
        generator.Register(c.folder);
        std::string path;
        EXPECT_EQ(TrayForm->GetReportGeneratorPath(path), c.known) << c.folder;
        EXPECT_EQ(path, c.path) << c.folder;
    }
    // The empty value name means the key's default value; the key itself remains.
    DeleteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Tabulon", "");
    std::string path;
    EXPECT_FALSE(TrayForm->GetReportGeneratorPath(path));
    EXPECT_EQ(path, "\\Tabulon.exe");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
    path = "unchanged";
    EXPECT_FALSE(TrayForm->GetReportGeneratorPath(path));
    EXPECT_EQ(path, "unchanged");
}

TEST_F(StyleSheetTest, TheLaunchHandsThreeQuotedPathsToTheReportGenerator) {
    CreateForms();
    TempDir jobs;
    MakeDirectory(jobs / "Job folder");
    const std::string input = jobs / "Job folder\\Survey 12.job";
    const std::string styleSheet = styleSheets.Path() + "Stake out.xsl";
    const std::string report = jobs / "Job folder\\Survey 12(Stake out).htm";
    WriteTextFile(input, "job");
    TrayForm->LaunchReportGenerator(input, styleSheet, report);
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    const auto launches = generator.Launches();
    ASSERT_EQ(launches.size(), 1u);
    // Four counts the program itself plus the three paths. Each path holds a space, so a missing
    // quote would raise the count.
    EXPECT_EQ(launches[0].ArgumentCount, 4);
    EXPECT_EQ(ParametersOf(launches[0].CommandLine), QuotedParameters(input, styleSheet, report));
    // The generator echoes its first two arguments into the file named by the third, which proves
    // their order.
    EXPECT_EQ(ReadTextFile(report), "Report\r\ninput=" + input + "\r\nstylesheet=" + styleSheet + "\r\n");
}

TEST_F(StyleSheetTest, WithoutAnInstallFolderNothingIsStarted) {
    CreateForms();
    TempDir jobs;
    WriteTextFile(jobs / "a.job", "job");
    // "-" is no folder but marks the round in which the whole machine key is gone.
    for (const char* folder : {"", "-"}) {
        if (std::string(folder) == "-")
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
        else
            generator.Register(folder);
        TrayForm->LaunchReportGenerator(jobs / "a.job", styleSheets.Path() + "S.xsl", jobs / "a(S).xml");
    }
    // Waiting first gives a generator started by mistake time to leave its traces before their
    // absence is checked.
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    EXPECT_TRUE(generator.Launches().empty());
    EXPECT_EQ(GetFileAttributesA((jobs / "a(S).xml").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
