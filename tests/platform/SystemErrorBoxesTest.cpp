// The system's own boxes are kept from the program, and whatever the program
// was started with stays. On Windows a process inherits its starter's error
// mode; under Wine it starts with none, so the given mode is set here.
#include <windows.h>
#include "platform/SystemErrorBoxes.h"
#include "support/TestSupport.h"

namespace {

TEST(SystemErrorBoxesTest, TheCriticalErrorAndFileBoxesAreOffAndTheGivenModeStays) {
    const UINT ours = GetErrorMode();
    for (const UINT given : {0u, static_cast<UINT>(SEM_NOGPFAULTERRORBOX), static_cast<UINT>(SEM_FAILCRITICALERRORS)}) {
        SetErrorMode(given);
        PreventSystemErrorBoxes();
        EXPECT_EQ(GetErrorMode(), given | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX) << given;
    }
    SetErrorMode(ours);
}

}  // namespace
