// Many calls of the converter libraries in one process: the program runs for
// months, and every call loads and releases up to four libraries.
#include "convert/ConvertFile.h"
#include "convert/ConvertTestSupport.h"
#include "convert/ConverterLocation.h"
#include "platform/Files.h"

namespace {

DWORD HandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

class LongRunTest : public ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        InstallFamily(cfValdric, {1200});
        InstallFamily(cfMorvale, {500});
        InstallFamily(cfScribona, {300});
        SetGeoDataFolder("C:\\GeoData\\");
    }
};

TEST_F(LongRunTest, ThousandsOfLibraryLoadsLeaveTheHostsHandlesAsTheyWere) {
    // Every kind of call: a conversion that reports an error and handles an
    // exception of its own, one that faults, and a file no library knows.
    const std::string jobsToConvert[] = {
        Job("reports.job", "inspect.munto=1,300\ntranslate=kpq,selfcaught,error:bad point\n"),
        Job("faults.job", "inspect.darvix=1,500\ntranslate=fault\n"),
        Job("unknown.job", "no family\n"),
        Job("valdric.job", "inspect.pelqor=1,1200\ntranslate=nooutput\n"),
    };
    auto call = [&](int round) {
        const std::string& job = jobsToConvert[round % 4];
        ConvertJobFile(job, ctKappel);
        DeleteFileA(ChangeFileExt(job, ".kpl").c_str());
    };
    // The first calls may set up what the process keeps for good (the
    // loader's and the registry's own caches).
    for (int round = 0; round < 8; ++round) call(round);
    const DWORD before = HandleCount();
    // About 1,600 library loads, beyond the 1,088 thread-local slots that a
    // library leaving one behind per load would use up.
    constexpr int kRounds = 500;
    for (int round = 0; round < kRounds; ++round) call(round);
    EXPECT_EQ(HandleCount(), before);
    EXPECT_EQ(messages->Shown.size(), 2u * (8 + kRounds) / 4);
}

}  // namespace
