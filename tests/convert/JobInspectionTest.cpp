/*
 * Checks how a job file's converter family and version are found, with fixture libraries standing
 * in for real converters. The text of each job scripts the answers: "inspect.munto=1,420" makes
 * that library recognise the job and report 420. IdentifyJobFile asks the families in turn, while
 * InspectJobFile puts the question to one given library. The fixtures installed in SetUp must be
 * there before a job is identified.
 */
#include "convert/ConvertFile.h"
#include "convert/ConvertTestSupport.h"
#include "convert/ConverterLocation.h"
#include "convert/JobInspection.h"
#include "platform/Exception.h"

namespace {

class JobInspectionTest : public ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        InstallFamily(cfValdric, {649, 1070, 1205});
        InstallFamily(cfMorvale, {500});
        InstallFamily(cfScribona, {300});
    }
};

TEST_F(JobInspectionTest, FamiliesAreAskedScribonaMorvaleValdricUntilOneRecognises) {
    struct Case {
        const char* content;
        bool recognised;
        int family;
        int16_t version;
        const char* asked;
    };
    // In the fourth case the -5 from the library that declined must not leak into the result: the
    // next one recognises the job without giving a version, so 0 is expected. With no taker, the
    // family ends as cfValdric, the last one asked.
    const Case cases[] = {
        {"inspect.munto=1,420\ninspect.pelqor=1,1070\n", true, cfScribona, 420, "munto "},
        {"inspect.darvix=1,0\n", true, cfMorvale, 0, "munto darvix "},
        {"inspect.pelqor=0,1205\n", true, cfValdric, 1205, "munto darvix pelqor "},
        {"inspect.munto=0,-5\ninspect.pelqor=1\n", true, cfValdric, 0, "munto darvix pelqor "},
        {"", false, cfValdric, 0, "munto darvix pelqor "},
    };
    for (const auto& c : cases) {
        const std::string job = Job("case.job", c.content);
        // The cases share one job name, so a record left by the previous case would spoil the
        // check of who was asked.
        DeleteFileA((job + ".asked").c_str());
        // No case expects 99 or -1, so a match proves that the call set both values, even when it
        // returns false.
        int16_t version = 99;
        int family = -1;
        EXPECT_EQ(IdentifyJobFile(job, ctKappel, version, family), c.recognised) << c.content;
        EXPECT_EQ(family, c.family) << c.content;
        EXPECT_EQ(version, c.version) << c.content;
        EXPECT_EQ(Asked(job), c.asked) << c.content;
    }
    EXPECT_FALSE(Loaded(LibraryPath(cfValdric, 1205)));
    EXPECT_EQ(Log(), "");
}

TEST_F(JobInspectionTest, InspectionKeepsTheVersionUnlessOneOrMoreIsReported) {
    const std::string job = Job("a.job", "inspect.pelqor=0,-503\n");
    int16_t version = 77;
    EXPECT_FALSE(InspectJobFile(job, LibraryPath(cfValdric, 1205), version));
    EXPECT_EQ(version, 77);
    EXPECT_FALSE(InspectJobFile(job, "", version));
    EXPECT_FALSE(InspectJobFile(job, libraries / "none.dll", version));
    InstallLibrary("fixture_inspect_only.dll", libraries / "inspect.dll");
    // Rewrites the file that job already names.
    Job("a.job", "inspect.pelqor=1,1300\n");
    EXPECT_TRUE(InspectJobFile(job, libraries / "inspect.dll", version));
    EXPECT_EQ(version, 1300);
}

TEST_F(JobInspectionTest, OldValdricJobsAreRefusedForVelmarkOnly) {
    // The logged date follows the system's short date format, so it is pinned to match the text
    // built below.
    ScopedLocaleValue shortDate(LOCALE_SSHORTDATE, "dd/MM/yyyy");
    const std::string job = Job("old.job", "inspect.pelqor=1,1099\n");
    int16_t version = 0;
    int family = -1;
    // 1099 is one below the limit: accepted for ctKappel, refused for ctVelmark, and 1100 passes.
    EXPECT_TRUE(IdentifyJobFile(job, ctKappel, version, family));
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(IdentifyJobFile(job, ctVelmark, version, family));
    EXPECT_EQ(version, 1099);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char today[16];
    snprintf(today, sizeof(today), "%02u/%02u/%04u", now.wDay, now.wMonth, now.wYear);
    EXPECT_EQ(Log(), "Cannot convert this 10.99 version job file (" + job + ") to a Velmark file. Date: " + today +
                         "\r\n");
    EXPECT_TRUE(IdentifyJobFile(Job("new.job", "inspect.pelqor=1,1100\n"), ctVelmark, version, family));
    // The limit is Valdric's alone, so 600 passes here.
    EXPECT_TRUE(IdentifyJobFile(Job("morvale.job", "inspect.darvix=1,600\n"), ctVelmark, version, family));
    EXPECT_EQ(family, cfMorvale);
    EXPECT_TRUE(messages->Shown.empty());
}

TEST_F(JobInspectionTest, AFaultWhileInspectingIsAnErrorOfTheStep) {
    const std::string job = Job("fault.job", "inspect.munto=fault\n");
    int16_t version = 0;
    int family = -1;
    try {
        IdentifyJobFile(job, ctKappel, version, family);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        // rfind from position 0 matches only at the start of the message.
        EXPECT_EQ(std::string(error.what()).rfind("Access violation at address ", 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("in module 'munto300.dll'"), std::string::npos) << error.what();
    }
    // The library must be released even when the call ends in an exception.
    EXPECT_FALSE(Loaded(LibraryPath(cfScribona, 300)));
}

TEST(MapKappelVersionTest, OldValdricVersionsMapToKappelVersions) {
    // Versions round down to the nearest of 1000, 770, 750, 700 and 650, so 999 gives 770;
    // anything below 650 is returned unchanged.
    const std::pair<int16_t, int16_t> cases[] = {{1205, 1000}, {1069, 1000}, {1000, 1000}, {999, 770}, {770, 770},
                                                 {769, 750},   {750, 750},   {749, 700},   {700, 700}, {699, 650},
                                                 {650, 650},   {649, 649},   {0, 0},       {-5, -5}};
    for (const auto& [version, mapped] : cases) EXPECT_EQ(MapKappelVersion(version), mapped) << version;
}

}  // namespace
