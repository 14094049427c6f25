/*
 * Runs ConvertJobFile against fixture converter libraries and checks everything a conversion may
 * leave behind. A test writes a job file whose inspect line names a library and a version and
 * whose translate line, if present, steers what that library does when called. The library answers
 * with key=value lines in the output, which the tests read back to see the arguments it received.
 * Message boxes, the log in the jobs folder, the screen cursor, side files and loaded modules show
 * how a call ended. An output that already exists makes a conversion fail, so tests that convert
 * one job repeatedly must delete it in between.
 */
#include "config/DefineFolders.h"
#include "convert/ConvertFile.h"
#include "convert/ConvertTestSupport.h"
#include "convert/ConverterLocation.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Files.h"

namespace {

class ConvertFileTest : public ConverterTest {
protected:
    // The base class goes first, since the registry entries and folders written here belong to the
    // environment it prepares. Versions outside these lists, such as 1100, are unregistered, and
    // the log test depends on that.
    void SetUp() override {
        ConverterTest::SetUp();
        InstallFamily(cfValdric, {649, 759, 760, 1069, 1070, 1205});
        InstallFamily(cfMorvale, {830});
        InstallFamily(cfScribona, {412});
        SetGeoDataFolder("C:\\GeoData\\Current\\");
    }
    std::string Output(const std::string& job, const char* extension) const {
        return ReadTextFile(ChangeFileExt(job, extension));
    }
    // Gives the empty text for a key that is absent as well as for one with no value, because
    // OutputField does.
    std::string Field(const std::string& job, const char* extension, const std::string& key) const {
        return OutputField(Output(job, extension), key);
    }
    bool Exists(const std::string& job, const char* extension) const {
        return FileExists(ChangeFileExt(job, extension));
    }
};

TEST_F(ConvertFileTest, KappelFilesOfValdricJobs) {
    struct Case {
        int16_t version;
        const char* exportName;
        const char* destinationVersion;
    };
    // The rows sit on both sides of each step. 759 and 760 differ in the export called but share
    // destination 750; 1069 still gives 1000 while 1070 gives 1070; 1205 shows that a later source
    // version stays at 1070.
    const Case cases[] = {
        {649, "converter_Translate", "649"},      {759, "converter_Translate", "750"},
        {760, "converter_TranslatePlus", "750"},  {1069, "converter_TranslatePlus", "1000"},
        {1070, "converter_TranslatePlus", "1070"}, {1205, "converter_TranslatePlus", "1070"},
    };
    for (const auto& c : cases) {
        const std::string number = std::to_string(c.version);
        // Version 649 becomes 649.job with the line "inspect.pelqor=1,649". A name for each
        // version keeps the outputs apart.
        const std::string job = Job(number + ".job", "inspect.pelqor=1," + number + "\n");
        ASSERT_TRUE(ConvertJobFile(job, ctKappel)) << c.version;
        const std::string output = Output(job, ".kpl");
        EXPECT_EQ(OutputField(output, "export"), c.exportName) << c.version;
        EXPECT_EQ(OutputField(output, "destination.version"), c.destinationVersion) << c.version;
        EXPECT_EQ(OutputField(output, "source.version"), std::to_string(c.version)) << c.version;
        EXPECT_EQ(OutputField(output, "destination.format"), "6") << c.version;
        // Converted by the library registered for exactly this version.
        EXPECT_EQ(OutputField(output, "library"), "pelqor");
        // The library must be unloaded again once the conversion returns; a module handle still
        // found here would mean a reference was kept.
        EXPECT_FALSE(Loaded(LibraryPath(cfValdric, c.version)));
    }
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(Log(), "");
}

// Version 412 lies below 760, where the Valdric rows change exports, yet converter_TranslatePlus
// and 1070 are expected. The choice therefore depends on the family and not on the version number
// alone.
TEST_F(ConvertFileTest, MorvaleAndScribonaJobsAlwaysGetKappelVersion1070) {
    const std::string morvale = Job("m.job", "inspect.darvix=1,830\n");
    const std::string scribona = Job("s.job", "inspect.munto=1,412\n");
    ASSERT_TRUE(ConvertJobFile(morvale, ctKappel));
    ASSERT_TRUE(ConvertJobFile(scribona, ctKappel));
    for (const auto& [job, library] : {std::pair{morvale, "darvix"}, std::pair{scribona, "munto"}}) {
        EXPECT_EQ(Field(job, ".kpl", "library"), library);
        EXPECT_EQ(Field(job, ".kpl", "export"), "converter_TranslatePlus");
        EXPECT_EQ(Field(job, ".kpl", "destination.version"), "1070");
        // The explicit std::string is needed because library is a plain character pointer, and two
        // of those cannot be joined with a plus sign.
        EXPECT_EQ(Field(job, ".kpl", "language"), std::string("C:\\Languages\\") + library + ".lng");
    }
}

TEST_F(ConvertFileTest, TheRecordsAndArgumentsTheLibraryReceives) {
    const std::string job = Job("survey.job", "inspect.pelqor=1,1205\n");
    ASSERT_TRUE(ConvertJobFile(job, ctVelmark));
    // The converter is handed the output's own file name, in its claim's
    // folder (named by the claim's mark) in the work folder.
    std::string received = Output(job, ".vmk");
    const std::string work = "output=" + jobs.Path() + ".halvorn\\";
    const size_t at = received.find(work);
    // The test has to stop here if the folder is not found: npos plus the length would wrap round,
    // and the slicing below would look at the wrong place.
    ASSERT_NE(at, std::string::npos) << received;
    // Skips the eight characters of the mark. The twelve that follow are a backslash, the ten of
    // survey.vmk and the line feed, so a mark of any other length fails.
    EXPECT_EQ(received.substr(at + work.size() + 8, 12), "\\survey.vmk\n") << received;
    // The mark cannot be known beforehand, so a fixed word takes its place and the whole text can
    // be compared.
    received.replace(at + work.size(), 8, "MARK");
    // Comparing everything at once also catches an extra, missing or reordered line, which checks
    // of single fields would let through.
    EXPECT_EQ(received,
              "library=pelqor\n"
              "export=converter_TranslatePlus\n"
              "language=C:\\Languages\\pelqor.lng\n"
              "job=" + job + "\n"
              "output=" + jobs.Path() + ".halvorn\\MARK\\survey.vmk\n"
              "stop=0\n"
              "reserved=0\n"
              "source.size=298\nsource.format=7\nsource.version=1205\nsource.word=1\nsource.reservedZero=1\n"
              "source.folder=C:\\GeoData\\Current\\\nsource.folderZeroFilled=1\n"
              "destination.size=298\ndestination.format=29\ndestination.version=-503\ndestination.word=2\n"
              "destination.reservedZero=1\ndestination.folder=\ndestination.folderZeroFilled=1\n");
    EXPECT_FALSE(Exists(job, ".kpl"));
}

TEST_F(ConvertFileTest, ANameWithoutExtensionGetsOneAndMissingLanguageAndGeoDataAreEmpty) {
    // SetUp registered both values, so they are taken away here: the language value alone, and the
    // geodata value with its whole key. The family key itself must stay, or the library would not
    // be found.
    DeleteRegValue(HKEY_LOCAL_MACHINE, FamilyKey(cfScribona), "Language File");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Share");
    const std::string job = Job("plain", "inspect.munto=1,412\n");
    ASSERT_TRUE(ConvertJobFile(job, ctKappel));
    // The job has no extension, so the output name is the job name with .kpl added. Asking for
    // .kpl on that name leaves it as it is.
    EXPECT_EQ(Field(job + ".kpl", ".kpl", "language"), "");
    EXPECT_EQ(Field(job + ".kpl", ".kpl", "source.folder"), "");
}

TEST_F(ConvertFileTest, QuietFailures) {
    struct Case {
        const char* name;
        const char* content;
        int target;
    };
    const Case cases[] = {
        {"unknown", "", ctKappel},
        {"returns zero", "inspect.pelqor=1,1070\ntranslate=zero\n", ctKappel},
        {"no output", "inspect.pelqor=1,1205\ntranslate=nooutput\n", ctVelmark},
        {"family key gone", "inspect.pelqor=1,1070,dropkey\n", ctKappel},
    };
    // Every case rewrites the same quiet.job. That works only because no case leaves an output,
    // which would make the next call fail for another reason.
    for (const auto& c : cases) {
        const std::string job = Job("quiet.job", c.content);
        EXPECT_FALSE(ConvertJobFile(job, c.target)) << c.name;
        // Both extensions are checked whatever the target, so an output of the wrong kind is
        // noticed too.
        EXPECT_FALSE(Exists(job, ".kpl") || Exists(job, ".vmk")) << c.name;
    }
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(Log(), "");
    // A failed conversion has to put the cursor back just as a successful one does.
    EXPECT_EQ(Application().ScreenCursor(), TCursor::crDefault);
}

TEST_F(ConvertFileTest, AMissingExportIsNotCalled) {
    // Copies over the library SetUp installed for 1070. The registration is untouched, so the
    // lookup still succeeds and the failure comes from the library's contents.
    InstallLibrary("fixture_inspect_only.dll", LibraryPath(cfValdric, 1070));
    const std::string job = Job("export.job", "inspect.pelqor=1,1070\ntranslate=kpq\n");
    EXPECT_FALSE(ConvertJobFile(job, ctKappel));
    EXPECT_FALSE(Exists(job, ".kpl"));
    EXPECT_TRUE(messages->Shown.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(ConvertFileTest, ALibraryThatCannotBeFoundIsLoggedWithTheSystemsReasonOncePerDay) {
    // Only the file goes and its registration stays, so the log can name the full path. Version
    // 1100 has no registration at all, which leaves the path in its message empty.
    DeleteFileA(LibraryPath(cfValdric, 1069).c_str());
    const std::string missing = Job("missing.job", "inspect.pelqor=1,1069\n");
    const std::string unregistered = Job("unregistered.job", "inspect.pelqor=1,1100\n");
    // The second pass tests the limit: four failed calls must leave just two log entries, one for
    // each message.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(ConvertJobFile(missing, ctKappel));
        EXPECT_FALSE(ConvertJobFile(unregistered, ctVelmark));
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    char today[64] = {};
    // The log carries the date in the user's own short format, so the expected text is built from
    // the same locale setting instead of a fixed pattern.
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, today, sizeof(today));
    // A library that is not registered was never tried: there is no reason to give.
    EXPECT_EQ(Log(), "Cannot locate the required file converter " + LibraryPath(cfValdric, 1069) + ".) " +
                         SystemErrorMessage(ERROR_MOD_NOT_FOUND) + " Date: " + today +
                         "\r\nCannot locate the required file converter .) Date: " + today + "\r\n");
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(ConvertFileTest, ErrorsReportedByTheLibraryAreShownWhileItRuns) {
    std::vector<TCursor> cursors;
    // Reads the cursor at the moment a box is shown. After ConvertJobFile returns it is too late,
    // because the cursor has been restored by then.
    messages->OnShow = [&](const ShownMessage&) { cursors.push_back(Application().ScreenCursor()); };
    // Two reports in one call give two boxes, the second with no text after the colon. Neither
    // makes the conversion fail; the library's return value decides that, as the failing job below
    // shows.
    const std::string job = Job("errors.job", "inspect.munto=1,412\ntranslate=error:Bad grid,errornull\n");
    EXPECT_TRUE(ConvertJobFile(job, ctKappel));
    // Must hold before the next line reads the first box by index.
    ASSERT_EQ(messages->Texts(), (std::vector<std::string>{"Job file conversion error: Bad grid",
                                                            "Job file conversion error: "}));
    EXPECT_EQ(messages->Shown[0].Type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    EXPECT_EQ(cursors, (std::vector<TCursor>{TCursor::crHourGlass, TCursor::crHourGlass}));
    EXPECT_EQ(Application().ScreenCursor(), TCursor::crDefault);

    // The recorder keeps adding to its list, so it is emptied before the second job is judged.
    messages->Shown.clear();
    const std::string failing = Job("failing.job", "inspect.munto=1,412\ntranslate=error:No space,zero\n");
    EXPECT_FALSE(ConvertJobFile(failing, ctVelmark));
    EXPECT_EQ(messages->Texts(), std::vector<std::string>{"Job file conversion error: No space"});
}

TEST_F(ConvertFileTest, TheSideFileGoesAfterEveryCallThatReachesTheLibrary) {
    const char* contents[] = {
        "inspect.pelqor=1,1205\ntranslate=kpq\n",
        "inspect.pelqor=1,1205\ntranslate=kpq,zero\n",
        "inspect.pelqor=1,1205\ntranslate=nooutput\n",
    };
    // Two targets with three steerings make six calls, covering a library that returns normally,
    // one that returns zero and one that makes no output.
    for (int target : {ctKappel, ctVelmark}) {
        for (const char* content : contents) {
            const std::string job = Job("side.job", content);
            // The side file is planted beforehand, so its removal is proved even for the steering
            // without kpq.
            WriteTextFile(jobs / "side.kpq", "stale");
            // The result is ignored on purpose of the check: the side file has to go whether the
            // call succeeded or failed.
            ConvertJobFile(job, target);
            EXPECT_FALSE(FileExists(jobs / "side.kpq")) << target << content;
            // An output left here would stop the next call before it reached the library, and the
            // side file would then stay.
            DeleteFileA((jobs / "side.kpl").c_str());
            DeleteFileA((jobs / "side.vmk").c_str());
        }
    }
    // A call that never reaches the library leaves it alone.
    const std::string refused = Job("side.job", "inspect.pelqor=1,1000\n");
    WriteTextFile(jobs / "side.kpq", "kept");
    EXPECT_FALSE(ConvertJobFile(refused, ctVelmark));
    EXPECT_TRUE(FileExists(jobs / "side.kpq"));
    // Searching backwards from position 0 finds a match only at the very start, so this is a test
    // of how the log begins. The date after it is left open. Version 1000 is written as 10.00.
    EXPECT_EQ(Log().rfind("Cannot convert this 10.00 version job file (" + refused + ") to a Velmark file. Date: ", 0), 0u)
        << Log();
    EXPECT_TRUE(messages->Shown.empty());
}

// An exception raised and caught within the library must not be taken for a crash: the conversion
// still succeeds and no box appears.
TEST_F(ConvertFileTest, ExceptionsTheLibraryHandlesItselfStayInside) {
    const std::string job = Job("inside.job", "inspect.pelqor=1,1205\ntranslate=selfcaught\n");
    EXPECT_TRUE(ConvertJobFile(job, ctKappel));
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(ConvertFileTest, AFaultOrExceptionInsideTheLibraryEndsOnlyThatConversion) {
    Application().CreateForm(DefineFoldersForm);
    // The window has to start hidden, or its being visible during the box would prove nothing.
    ASSERT_FALSE(DefineFoldersForm->Visible());
    struct Case {
        const char* action;
        const char* start;
        const char* where;
    };
    // A raised exception is reported where the system raised it.
    const Case cases[] = {{"fault", "Access violation at address ", "in module 'pelqor1205.dll'. Write of address 0"},
                          {"raise", "External exception E0001234 at address ", " in module '"}};
    for (const auto& c : cases) {
        messages->Shown.clear();
        bool visibleDuringBox = false;
        // Visibility is noted while the box is up, which fixes the order: the configuration window
        // is opened first and the error is shown over it.
        messages->OnShow = [&](const ShownMessage&) { visibleDuringBox = DefineFoldersForm->Visible(); };
        // The kpq action comes before the crash, so there is a side file to clean up when the
        // library dies.
        const std::string job = Job("crash.job", std::string("inspect.pelqor=1,1205\ntranslate=kpq,") + c.action + "\n");
        EXPECT_FALSE(ConvertJobFile(job, ctKappel)) << c.action;
        ASSERT_EQ(messages->Shown.size(), 1u) << c.action;
        const ShownMessage& box = messages->Shown[0];
        EXPECT_EQ(box.Text.rfind(c.start, 0), 0u) << box.Text;
        EXPECT_NE(box.Text.find(c.where), std::string::npos) << box.Text;
        const std::string ending = " encountered during job file conversion";
        ASSERT_GE(box.Text.size(), ending.size());
        EXPECT_EQ(box.Text.substr(box.Text.size() - ending.size()), ending);
        EXPECT_EQ(box.Type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(box.Type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
        EXPECT_TRUE(visibleDuringBox);
        EXPECT_TRUE(DefineFoldersForm->ConfigurationOpen);
        EXPECT_EQ(Application().ScreenCursor(), TCursor::crDefault);
        EXPECT_FALSE(FileExists(jobs / "crash.kpq")) << c.action;
        EXPECT_FALSE(Exists(job, ".kpl"));
        // Even a library that crashed must be unloaded, so that the next conversion starts from a
        // fresh copy.
        EXPECT_FALSE(Loaded(LibraryPath(cfValdric, 1205)));
        EXPECT_EQ(Log(), "");
        // Hidden again so that the next case cannot find the window already open from this one.
        DefineFoldersForm->Hide();
    }
    // The program goes on, and so does conversion.
    messages->Shown.clear();
    EXPECT_TRUE(ConvertJobFile(Job("after.job", "inspect.pelqor=1,1205\n"), ctKappel));
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(ConvertFileTest, AFaultWithoutTheConfigurationWindowStillShowsTheError) {
    // With no form created the pointer is null, so the error path has to cope without a window to
    // open and still show its box.
    ASSERT_EQ(DefineFoldersForm, nullptr);
    EXPECT_FALSE(ConvertJobFile(Job("crash.job", "inspect.munto=1,412\ntranslate=fault\n"), ctVelmark));
    ASSERT_EQ(messages->Shown.size(), 1u);
    EXPECT_NE(messages->Shown[0].Text.find("Write of address 0000"), std::string::npos) << messages->Shown[0].Text;
}

TEST_F(ConvertFileTest, AGeoDataFolderThatDoesNotFitIsNeverCut) {
    // Three characters, 255 letters and a backslash make 259. With the terminating zero that is
    // 260, which is MAX_PATH, the longest folder that still fits.
    const std::string fits = "C:\\" + std::string(255, 'g') + "\\";
    ASSERT_EQ(fits.size(), 259u);
    SetGeoDataFolder(fits);
    const std::string job = Job("geo.job", "inspect.munto=1,412\ntranslate=kpq\n");
    ASSERT_TRUE(ConvertJobFile(job, ctKappel));
    EXPECT_EQ(Field(job, ".kpl", "source.folder"), fits);
    EXPECT_EQ(Field(job, ".kpl", "source.folderZeroFilled"), "1");
    // Removed so that the later failures come from the folder's length and not from an existing
    // output, and so that the check for no .kpl means something.
    DeleteFileA(ChangeFileExt(job, ".kpl").c_str());

    // One letter more gives 260 characters, leaving no room for the terminating zero. The call
    // must be refused, since a shortened path would name a different folder.
    const std::string tooLong = "C:\\" + std::string(256, 'g') + "\\";
    SetGeoDataFolder(tooLong);
    WriteTextFile(jobs / "geo.kpq", "stale");
    // Both passes fail, but the log below holds a single entry for them.
    for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(ConvertJobFile(job, ctKappel));
    EXPECT_FALSE(Exists(job, ".kpl"));
    // The stale side file survives because the refusal happens before the library is called.
    EXPECT_TRUE(FileExists(jobs / "geo.kpq"));
    EXPECT_FALSE(Loaded(LibraryPath(cfScribona, 412)));
    SYSTEMTIME now;
    GetLocalTime(&now);
    char today[64] = {};
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, today, sizeof(today));
    EXPECT_EQ(Log(), "Cannot hand the geodata folder " + tooLong + " to the file converter: the path is too long. Date: " +
                         today + "\r\n");
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(ConvertFileTest, AFailedOrFaultedCallLeavesNothingAtTheOutputPathNorInTheWorkFolder) {
    Application().CreateForm(DefineFoldersForm);
    // The library began its output, as on a full disk, and then failed; one
    // leaves it read-only.
    const struct {
        const char* steering;
        int target;
        // How many boxes the case must show: one for a reported error, a fault or a raised
        // exception, none when the library merely returns zero.
        size_t boxes;
    } cases[] = {
        {"partial,zero", ctKappel, 0},
        {"partial,error:Disk full,zero", ctVelmark, 1},
        {"partial,fault", ctVelmark, 1},
        {"partial,raise", ctKappel, 1},
        {"kpq,partial,readonly,zero", ctKappel, 0},
    };
    for (const auto& c : cases) {
        messages->Shown.clear();
        // The same job name serves all cases, so anything one case left at the output path would
        // also disturb the next.
        const std::string job = Job("full.job", std::string("inspect.pelqor=1,1205\ntranslate=") + c.steering + "\n");
        EXPECT_FALSE(ConvertJobFile(job, c.target)) << c.steering;
        EXPECT_FALSE(Exists(job, c.target == ctKappel ? ".kpl" : ".vmk")) << c.steering;
        EXPECT_FALSE(FileExists(jobs / "full.kpq")) << c.steering;
        // The work folder itself must go, which it can do only once the unfinished output in it,
        // even a read-only one, has been deleted.
        EXPECT_FALSE(DirectoryExists(jobs / ".halvorn")) << c.steering;
        EXPECT_EQ(messages->Shown.size(), c.boxes) << c.steering;
        DefineFoldersForm->Hide();
    }
    // Nothing stands in the way of the next call.
    const std::string job = Job("full.job", "inspect.pelqor=1,1205\n");
    EXPECT_TRUE(ConvertJobFile(job, ctKappel));
    EXPECT_EQ(Field(job, ".kpl", "library"), "pelqor");
    EXPECT_FALSE(DirectoryExists(jobs / ".halvorn"));
}

TEST_F(ConvertFileTest, AnOutputThatExistsIsNeverWrittenOverNorRemoved) {
    for (int target : {ctKappel, ctVelmark}) {
        const char* extension = target == ctKappel ? ".kpl" : ".vmk";
        // The two steerings threaten the user's file in different ways: a call that succeeds might
        // write over it, and one that fails might delete it while cleaning up.
        for (const char* steering : {"kpq", "partial,zero"}) {
            const std::string job = Job("own.job", std::string("inspect.pelqor=1,1205\ntranslate=") + steering + "\n");
            WriteTextFile(ChangeFileExt(job, extension), "the user's own");
            EXPECT_FALSE(ConvertJobFile(job, target)) << extension << steering;
            EXPECT_EQ(Output(job, extension), "the user's own") << extension << steering;
            // The library was not called.
            EXPECT_FALSE(FileExists(jobs / "own.kpq")) << extension << steering;
        }
        DeleteFileA(ChangeFileExt(jobs / "own.job", extension).c_str());
    }
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(ConvertFileTest, AFileTheUserPutsAtTheOutputPathDuringTheCallIsKept) {
    for (int target : {ctKappel, ctVelmark}) {
        const char* extension = target == ctKappel ? ".kpl" : ".vmk";
        // The userfile action makes a file appear at the output path while the library runs, after
        // the check made before the call. Only the final move into place can notice it.
        const std::string job = Job("copied.job", "inspect.pelqor=1,1205\ntranslate=kpq,userfile\n");
        EXPECT_FALSE(ConvertJobFile(job, target)) << extension;
        EXPECT_EQ(Output(job, extension), "the user's own") << extension;
        // The library was called, and what it made is gone.
        EXPECT_FALSE(FileExists(jobs / "copied.kpq")) << extension;
        EXPECT_FALSE(DirectoryExists(jobs / ".halvorn")) << extension;
        DeleteFileA(ChangeFileExt(job, extension).c_str());
    }
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(ConvertFileTest, AnErrorTextNamingTheWorkFileNamesTheOutput) {
    const std::string job = Job("named.job", "inspect.munto=1,412\ntranslate=erroroutput,zero\n");
    EXPECT_FALSE(ConvertJobFile(job, ctVelmark));
    // The slash binds tighter than the plus, so the expected text ends in the path of named.vmk in
    // the jobs folder, with no trace of the work folder the library was given.
    ASSERT_EQ(messages->Texts(), std::vector<std::string>{"Job file conversion error: " + jobs / "named.vmk"});
}

}  // namespace
