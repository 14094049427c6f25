// Conversions within one pass share the look-ups whose answers hold for the
// pass: the results and log lines are those of conversions made one by one.
#include "convert/ConversionPass.h"
#include <algorithm>
#include "convert/ConversionLog.h"
#include "convert/ConvertFile.h"
#include "convert/ConvertTestSupport.h"
#include "convert/ConverterLocation.h"
#include "platform/Files.h"

namespace {

class ConversionPassTest : public ConverterTest {};

TEST_F(ConversionPassTest, ConversionsSharingAPassGiveTheResultsAndLogLinesOfConversionsMadeOneByOne) {
    InstallFamily(cfValdric, {1069, 1205});
    InstallFamily(cfMorvale, {830});
    DeleteFileA(LibraryPath(cfValdric, 1069).c_str());
    const struct {
        const char* name;
        const char* content;
        int target;
    } cases[] = {
        {"missing.job", "inspect.pelqor=1,1069\n", ctKappel},       // registered, file gone: logged
        {"unregistered.job", "inspect.pelqor=1,1100\n", ctKappel},  // no library for the version: logged
        {"old.job", "inspect.pelqor=1,1099\n", ctVelmark},          // refused: logged
        {"valdric.job", "inspect.pelqor=1,1205\n", ctKappel},       // converted
        {"morvale.job", "inspect.darvix=1,830\n", ctVelmark},       // converted
        {"unknown.job", "nothing recognises this\n", ctKappel},     // not recognised
    };
    std::vector<bool> oneByOne, shared;
    std::string oneByOneLog;
    for (int round = 0; round < 2; ++round) {
        DeleteFileA((jobs / "Halvorn.log").c_str());
        ConversionPass pass;
        for (const auto& c : cases) {
            const std::string job = Job(c.name, c.content);
            DeleteFileA(ChangeFileExt(job, c.target == ctKappel ? ".kpl" : ".vmk").c_str());
            // Each job twice, as a pass asks again for every output still missing.
            for (int again = 0; again < 2; ++again) {
                const bool made = round == 0 ? ConvertJobFile(job, c.target) : ConvertJobFile(job, c.target, pass);
                (round == 0 ? oneByOne : shared).push_back(made);
            }
        }
        if (round == 0) oneByOneLog = Log();
    }
    EXPECT_EQ(shared, oneByOne);
    EXPECT_EQ(Log(), oneByOneLog);
    // Each output made once: the second call finds it there.
    EXPECT_EQ(std::count(oneByOne.begin(), oneByOne.end(), true), 2);
    EXPECT_EQ(std::count(oneByOneLog.begin(), oneByOneLog.end(), '\n'), 3);
}

TEST_F(ConversionPassTest, APassKnowsWhenNoConverterCanBeLoadedAtAll) {
    const std::string job = Job("a.job", "inspect.pelqor=1,1205\n");
    ConversionPass nothingInstalled;
    EXPECT_TRUE(nothingInstalled.MayConvert()) << "nothing has been looked up yet";
    EXPECT_FALSE(ConvertJobFile(job, ctKappel, nothingInstalled));
    EXPECT_FALSE(nothingInstalled.MayConvert());

    InstallFamily(cfValdric, {1205});
    ConversionPass installed;
    EXPECT_TRUE(ConvertJobFile(job, ctKappel, installed));
    EXPECT_TRUE(installed.MayConvert());
}

TEST_F(ConversionPassTest, APassReadsEachFolderLogOnceAndTriesAFailedLogNoMore) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    const std::string log = jobs / "Halvorn.log";
    const std::string a = LogEntryLine("A", today), b = LogEntryLine("B", today), c = LogEntryLine("C", today);
    WriteTextFile(log, a + "\r\n" + b + "\r\n");
    ConversionPass pass;
    pass.WriteLogEntry(jobs.Path(), "A");
    EXPECT_TRUE(pass.LogWorks(jobs.Path()));
    {
        // Held by another program, the log cannot be read again; the pass
        // needs it only for a line it lacks, and then keeps it whole.
        const UniqueKernelHandle held(
            CreateFileA(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_NO_THROW(pass.WriteLogEntry(jobs.Path(), "B"));
        EXPECT_NO_THROW(pass.WriteLogEntry(jobs.Path(), "A"));
        try {
            pass.WriteLogEntry(jobs.Path(), "C");
            ADD_FAILURE() << "no error";
        } catch (const EConversionLogError& error) {
            EXPECT_EQ(error.LogPath, log);
        }
        EXPECT_FALSE(pass.LogWorks(jobs.Path()));
    }
    EXPECT_EQ(ReadTextFile(log), a + "\r\n" + b + "\r\n");
    // Not tried again within the pass; the next pass writes it.
    EXPECT_THROW(pass.WriteLogEntry(jobs.Path(), "C"), EConversionLogError);
    EXPECT_NO_THROW(pass.WriteLogEntry(jobs.Path(), "B"));
    ConversionPass next;
    next.WriteLogEntry(jobs.Path(), "C");
    EXPECT_EQ(ReadTextFile(log), a + "\r\n" + b + "\r\n" + c + "\r\n");
}

}  // namespace
