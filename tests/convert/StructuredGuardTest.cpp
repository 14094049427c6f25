// The guard around calls into libraries we do not control, against a fixture
// library that faults, handles its own exceptions and overflows its stack.
#include <cstdint>
#include "convert/ConverterFixtures.h"
#include "convert/FaultAftermath.h"
#include "convert/StructuredGuard.h"
#include "platform/Handles.h"
#include "support/TestSupport.h"

namespace {

// One call of a fixture export, with room for what it hands back.
struct ExportCall {
    FARPROC Export = nullptr;
    int HandlerCalls = 0;
    int Result = 0;
    uint16_t ControlWordSet = 0;
    uint32_t MxcsrSet = 0;
};

void CallWithoutArguments(void* context) {
    auto* call = static_cast<ExportCall*>(context);
    reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(call->Export))();
}

void CallCountingHandlers(void* context) {
    auto* call = static_cast<ExportCall*>(context);
    call->Result = reinterpret_cast<int(WINAPI*)(int*)>(reinterpret_cast<void*>(call->Export))(&call->HandlerCalls);
}

void CallUpsettingFloatingPoint(void* context) {
    auto* call = static_cast<ExportCall*>(context);
    reinterpret_cast<void(WINAPI*)(uint16_t*, uint32_t*)>(reinterpret_cast<void*>(call->Export))(
        &call->ControlWordSet, &call->MxcsrSet);
}

// The head of the thread's chain of frame handlers. x64 finds them through
// unwind tables instead and has no chain.
void* HandlerChain() {
#if defined(__i386__)
    NT_TIB* tib;
    asm volatile("movl %%fs:0x18, %0" : "=r"(tib));
    return tib->ExceptionList;
#else
    return nullptr;
#endif
}

// The SSE register without its sticky status flags.
constexpr uint32_t kMxcsrControlBits = 0xFFC0;

class StructuredGuardTest : public HalvornTest {
protected:
    void SetUp() override {
        HalvornTest::SetUp();
        library_.reset(LoadLibraryA(FixtureLibrary("fixture_guard.dll").c_str()));
        ASSERT_TRUE(library_);
    }
    ExportCall Call(const char* name) {
        ExportCall call;
        call.Export = GetProcAddress(library_.get(), name);
        EXPECT_NE(call.Export, nullptr) << name;
        return call;
    }
    UniqueModule library_;
};

TEST_F(StructuredGuardTest, FaultsEndTheCallAndHandlersOfTheLibrarySeeThemFirstTimeAfterTime) {
    struct Case {
        const char* name;
        GuardedCall call;
        bool returns;
        DWORD code;
        ULONG_PTR written;
        int handlerCalls;
    };
    // The fault inside the library's handler is the one reported: it writes
    // to address 8.
    const Case cases[] = {
        {"guard_Fault", CallWithoutArguments, false, EXCEPTION_ACCESS_VIOLATION, 0, 0},
        {"guard_FaultInOwnHandler", CallCountingHandlers, false, EXCEPTION_ACCESS_VIOLATION, 8, 1},
        {"guard_RaiseAndHandle", CallCountingHandlers, true, 0, 0, 1},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            ExportCall call = Call(c.name);
            StructuredFault fault;
            void* const chain = HandlerChain();
            EXPECT_EQ(RunGuarded(c.call, &call, fault), c.returns) << c.name << round;
            EXPECT_EQ(HandlerChain(), chain) << c.name << round;
            EXPECT_EQ(fault.Code, c.code) << c.name << round;
            EXPECT_EQ(call.HandlerCalls, c.handlerCalls) << c.name << round;
            if (c.returns) {
                EXPECT_EQ(call.Result, 1) << c.name << round;
            }
            if (c.code == EXCEPTION_ACCESS_VIOLATION) {
                EXPECT_EQ(fault.Parameters[0], 1u) << c.name << round;
                EXPECT_EQ(fault.Parameters[1], c.written) << c.name << round;
                EXPECT_NE(DescribeFault(fault).find("in module 'fixture_guard.dll'"), std::string::npos)
                    << DescribeFault(fault);
            }
        }
    }
}

TEST_F(StructuredGuardTest, AStackOverflowIsCaughtEveryTime) {
    for (int round = 0; round < 3; ++round) {
        ExportCall call = Call("guard_Overflow");
        StructuredFault fault;
        EXPECT_FALSE(RunGuarded(CallWithoutArguments, &call, fault)) << round;
        EXPECT_EQ(fault.Code, static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW)) << round;
        EXPECT_EQ(DescribeFault(fault).rfind("Stack overflow at address ", 0), 0u) << DescribeFault(fault);
    }
    ExportCall call = Call("guard_RaiseAndHandle");
    StructuredFault fault;
    EXPECT_TRUE(RunGuarded(CallCountingHandlers, &call, fault));
}

TEST_F(StructuredGuardTest, AFaultLeavesOurFloatingPointSettingsAsTheyWere) {
    const FloatingPointState ours = SaveFloatingPointState();
    ASSERT_TRUE(ours.HasMxcsr);
    ExportCall call = Call("guard_UpsetFloatingPoint");
    StructuredFault fault;
    EXPECT_FALSE(RunGuarded(CallUpsettingFloatingPoint, &call, fault));
    EXPECT_EQ(fault.Code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    // The library did change both before it faulted.
    ASSERT_NE(call.ControlWordSet, ours.X87ControlWord);
    ASSERT_NE(call.MxcsrSet & kMxcsrControlBits, ours.Mxcsr & kMxcsrControlBits);

    const FloatingPointState after = SaveFloatingPointState();
    EXPECT_EQ(after.X87ControlWord, ours.X87ControlWord);
    EXPECT_EQ(after.Mxcsr & kMxcsrControlBits, ours.Mxcsr & kMxcsrControlBits);
    // Rounded to nearest at full precision once more: one tenth is the
    // double closest to it, not the one below.
    volatile double one = 1.0, ten = 10.0;
    EXPECT_EQ(one / ten, 0.1);
    volatile float oneFloat = 1.0f, tenFloat = 10.0f;
    EXPECT_EQ(oneFloat / tenFloat, 0.1f);
}

}  // namespace
