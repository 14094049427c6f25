// The demo's stand-ins make a real report: the fixture converter writes a
// Velmark file that is a small XML survey export, and the stand-in report
// generator applies the style sheet to it with the system's XSLT engine.
#include <windows.h>
#include <string>
#include "../JobTestSupport.h"
#include "app/tray/ConvertControl.h"
#include "platform/Files.h"

namespace {

constexpr char kSettings[] = "Software\\Orvane\\Halvorn";

// Ends in a backslash so that file names can be appended as they are. TestProgramFolder has to end
// in one too, since the step to its parent is appended straight to it.
std::string XsltFixtureFolder() { return TestProgramFolder() + "..\\fixtures\\report_generator\\xslt\\"; }

// Counts matches that do not overlap, as each search resumes behind the whole match: "aa" is found
// once in "aaa". The part must not be empty, or the search would stay at one place for ever.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// An HTML page: one html element around a head and a body, and every element
// the style sheet writes closed as often as it is opened.
void ExpectHtmlPage(const std::string& report) {
    const size_t start = report.find_first_not_of(" \r\n");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(report.compare(start, 6, "<html>"), 0) << report;
    const size_t end = report.find_last_not_of(" \r\n");
    // end is the index of the last character, so the seven characters of the closing tag begin at
    // end - 6: with the last one at 20, they begin at 14.
    EXPECT_EQ(report.compare(end - 6, 7, "</html>"), 0) << report;
    for (const char* tag : {"html", "head", "title", "body", "h1", "p", "table", "tr", "th", "td"}) {
        const std::string name = tag;
        // The name is matched together with the bracket or space behind it; otherwise an opening
        // thead would count as a th.
        const size_t opened = Occurrences(report, "<" + name + ">") + Occurrences(report, "<" + name + " ");
        EXPECT_GT(opened, 0u) << name;
        EXPECT_EQ(opened, Occurrences(report, "</" + name + ">")) << name;
    }
    EXPECT_EQ(Occurrences(report, "<html"), 1u);
    EXPECT_LT(report.find("</head>"), report.find("<body>"));
}

// Runs the stand-in report generator and gives its exit code.
DWORD RunGenerator(const std::string& program, const std::string& input, const std::string& styleSheet,
                   const std::string& report) {
    std::string commandLine = "\"" + program + "\" " + QuotedParameters(input, styleSheet, report);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A generator that did not start gives 0xFFFFFFFF and one that did not end in time 0xFFFFFFFE,
    // so neither can be taken for the 0 and 1 the tests expect from one that ran.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0xFFFFFFFF;
    const UniqueKernelHandle processHandle(process.hProcess), thread(process.hThread);
    if (WaitForSingleObject(processHandle.get(), WaitBound(60000)) != WAIT_OBJECT_0) return 0xFFFFFFFE;
    DWORD code = 0;
    GetExitCodeProcess(processHandle.get(), &code);
    return code;
}

// The report test counts four table rows for these three points and looks for the 5236.020 of
// point 102, so a change here has to be carried over there.
constexpr char kSurveyJob[] =
    "inspect.pelqor=1,1200\r\ntranslate=survey\r\n"
    "point=101,5231.412,1044.870,112.305,STK\r\npoint=102,5236.020,1049.115,112.410,STK\r\n"
    "point=103,5240.733,1053.298,112.388,CHK\r\n";

class DemoReportTest : public JobTest {
protected:
    void SetUp() override {
        // The base class goes first; the copies below pass FALSE for bFailIfExists, so they
        // overwrite files of the same names that already lie in those folders.
        JobTest::SetUp();
        // The XSLT stand-in replaces the recording one where the program looks.
        CopyFileA((XsltFixtureFolder() + "Tabulon.exe").c_str(), (generator.Folder() + "Tabulon.exe").c_str(), FALSE);
        CopyFileA((XsltFixtureFolder() + "Stakeout.xsl").c_str(), (styleSheets.Path() + "Stakeout.xsl").c_str(), FALSE);
        InstallFixtureConverters(libraries);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "FolderCheckIntervalInSeconds", 1);
        SetRegDword(HKEY_CURRENT_USER, kSettings, "ProcessSubFolderFiles", 0);
    }
    TempDir libraries;
};

TEST_F(DemoReportTest, APassMakesAnHtmlReportOfTheJobFromItsSurveyExport) {
    TempDir jobs;
    // The ampersand has to be escaped in the XML export and again in the HTML. Written raw, it
    // would leave the export ill-formed and no report could be made of it.
    WriteTextFile(jobs / "Boundary & Fence.job", kSurveyJob);
    // The flags ask for no .kpl and for a .vmk, the export the report is made from.
    StoreEntry("Folder1", jobs.Path(), "Stakeout", false, true);
    CreateForms();
    Pass();
    const std::string exported = ReadTextFile(jobs / "Boundary & Fence.vmk");
    EXPECT_NE(exported.find("<Job name=\"Boundary &amp; Fence\""), std::string::npos) << exported;
    const std::string report = jobs / "Boundary & Fence(Stakeout).htm";
    ASSERT_TRUE(WaitUntil([&] { return FileExists(report); }, WaitBound(60000)));
    // That the report is there does not prove that its process has ended, and the check for a
    // left-over .part file needs it ended.
    ASSERT_TRUE(InstalledReportGenerator::WaitUntilIdle());
    const std::string html = ReadTextFile(report);
    ExpectHtmlPage(html);
    EXPECT_NE(html.find("<title>Stakeout report: Boundary &amp; Fence</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<h1>Stakeout report: Boundary &amp; Fence</h1>"), std::string::npos) << html;
    EXPECT_EQ(Occurrences(html, "<tr>"), 4u) << html;
    EXPECT_NE(html.find("<td>5236.020</td>"), std::string::npos) << html;
    EXPECT_FALSE(FileExists(report + ".part"));
}

TEST_F(DemoReportTest, TheReportIsWhatTheStyleSheetMakesOfTheExportAndNoneIsMadeFromAnInputThatIsNotXml) {
    TempDir work;
    const std::string program = generator.Folder() + "Tabulon.exe";
    const std::string input = work / "Levels.vmk";
    WriteTextFile(input,
                  "<?xml version=\"1.0\"?>\r\n<SurveyExport library=\"munto\">\r\n"
                  "  <Job name=\"Levels\" file=\"L.job\"/>"
                  "\r\n  <Point id=\"7\" north=\"1\" east=\"2\" height=\"3\" code=\"BM\"/>\r\n</SurveyExport>\r\n");
    const std::string sheet = styleSheets.Path() + "Stakeout.xsl";
    ASSERT_EQ(RunGenerator(program, input, sheet, work / "first.htm"), 0u);
    const std::string first = ReadTextFile(work / "first.htm");
    ExpectHtmlPage(first);
    EXPECT_NE(first.find("<h1>Stakeout report: Levels</h1>"), std::string::npos) << first;

    // The same export through a changed style sheet.
    std::string changed = ReadTextFile(sheet);
    // The text searched for is 17 characters long. Each search starts at the beginning again, and
    // the loop still ends because the new wording does not contain the old one.
    for (size_t at = changed.find("Stakeout report: "); at != std::string::npos; at = changed.find("Stakeout report: "))
        changed.replace(at, 17, "Level run of ");
    WriteTextFile(work / "Level run.xsl", changed);
    ASSERT_EQ(RunGenerator(program, input, work / "Level run.xsl", work / "second.htm"), 0u);
    const std::string second = ReadTextFile(work / "second.htm");
    ExpectHtmlPage(second);
    EXPECT_NE(second.find("<h1>Level run of Levels</h1>"), std::string::npos) << second;
    EXPECT_EQ(second.find("Stakeout report"), std::string::npos) << second;

    // A job file is no XML: no report, not even a part of one.
    WriteTextFile(work / "Levels.job", "inspect.munto=1,300\r\n");
    // Exactly 1 is expected: the generator ran and refused the input itself, which a failed start
    // or a timeout would not show.
    EXPECT_EQ(RunGenerator(program, work / "Levels.job", sheet, work / "third.htm"), 1u);
    EXPECT_FALSE(FileExists(work / "third.htm"));
    EXPECT_FALSE(FileExists(work / "third.htm.part"));
}

}  // namespace
