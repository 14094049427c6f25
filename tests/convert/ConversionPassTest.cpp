// Conversions within one pass share the look-ups whose answers hold for the
// pass: the results and log lines are those of conversions made one by one.
#include "convert/ConversionPass.h"
#include <algorithm>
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
    EXPECT_EQ(std::count(oneByOne.begin(), oneByOne.end(), true), 4);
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

}  // namespace
