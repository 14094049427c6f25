// The guard around calls into libraries we do not control, against a fixture
// library that faults, handles its own exceptions, overflows its stack and
// changes the floating-point settings.
#include <cstdint>
#include <cstdio>
#include <string>
#include "convert/ConverterFixtures.h"
#include "convert/ConverterLibrary.h"
#include "convert/FaultAftermath.h"
#include "convert/StructuredGuard.h"
#include "platform/Handles.h"
#include "platform/ScopeExit.h"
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

using FloatingPointReport = void(WINAPI*)(uint16_t* controlWord, uint32_t* mxcsr);

// A quotient as the program keeps it in memory. The 32-bit build computes with
// the x87 unit, whose registers hold more precision than a double or a float:
// compared there, even a quotient rounded as asked differs from the constant.
template <typename Number>
Number StoredQuotient(Number dividend, Number divisor) {
    volatile Number a = dividend, b = divisor;
    volatile Number quotient = a / b;
    return quotient;
}

// Our settings are in force: both registers read as before, and quotients are
// rounded to nearest at full precision, so one tenth is the double and the
// float closest to it, not the ones below.
void ExpectOurFloatingPoint(const FloatingPointState& ours, const char* step) {
    const FloatingPointState now = SaveFloatingPointState();
    EXPECT_EQ(now.X87ControlWord, ours.X87ControlWord) << step;
    EXPECT_EQ(now.Mxcsr & kMxcsrControlBits, ours.Mxcsr & kMxcsrControlBits) << step;
    EXPECT_EQ(StoredQuotient(1.0, 10.0), 0.1) << step;
    EXPECT_EQ(StoredQuotient(1.0f, 10.0f), 0.1f) << step;
}

#if defined(__i386__)
// Calls function(a, b, c) with EBX, ESI and EDI set to registers[0], [1] and
// [2], and stores there what they hold when it returns: a function must give
// them back as it found them. The stack pointer comes back through EBP, so the
// function may take its arguments as cdecl or stdcall, up to three of them.
extern "C" void CallWatchingRegisters(const void* function, uintptr_t a, uintptr_t b, uintptr_t c,
                                      uint32_t* registers);
asm(R"(
	.text
	.p2align 4
	.globl _CallWatchingRegisters
	.def _CallWatchingRegisters; .scl 2; .type 32; .endef
_CallWatchingRegisters:
	pushl %ebp
	movl %esp, %ebp
	pushl %ebx
	pushl %esi
	pushl %edi
	movl 24(%ebp), %eax
	movl (%eax), %ebx
	movl 4(%eax), %esi
	movl 8(%eax), %edi
	pushl 20(%ebp)
	pushl 16(%ebp)
	pushl 12(%ebp)
	call *8(%ebp)
	movl 24(%ebp), %eax
	movl %ebx, (%eax)
	movl %esi, 4(%eax)
	movl %edi, 8(%eax)
	leal -12(%ebp), %esp
	popl %edi
	popl %esi
	popl %ebx
	popl %ebp
	ret
)");

constexpr uint32_t kWatched[3] = {0x5EB10EBB, 0x5EB10E51, 0x5EB10ED1};

std::string DescribeRegisters(const uint32_t (&registers)[3]) {
    char text[64];
    std::snprintf(text, sizeof(text), "EBX %08X ESI %08X EDI %08X", static_cast<unsigned>(registers[0]),
                  static_cast<unsigned>(registers[1]), static_cast<unsigned>(registers[2]));
    return text;
}
#endif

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

    ExpectOurFloatingPoint(ours, "after the fault");
}

TEST_F(StructuredGuardTest, ALibraryLeavesOurFloatingPointSettingsAsTheyWereFromLoadToFree) {
    const FloatingPointState ours = SaveFloatingPointState();
    ASSERT_TRUE(ours.HasMxcsr);
    // Settings that leaked would stay for the tests after this one.
    const ScopeExit putBack([&ours] { RestoreFloatingPointState(ours); });
    uint16_t controlWordAtFree = 0;
    uint32_t mxcsrAtFree = 0;

    auto library = LoadConverterLibrary(FixtureLibrary("fixture_guard_upset.dll"));
    ASSERT_TRUE(library);
    uint16_t controlWordAtLoad = 0;
    uint32_t mxcsrAtLoad = 0;
    FindConverterExport<FloatingPointReport>(library, "guard_FloatingPointAtLoad")(&controlWordAtLoad, &mxcsrAtLoad);
    // The library's load code did set its own.
    EXPECT_NE(controlWordAtLoad, ours.X87ControlWord);
    EXPECT_NE(mxcsrAtLoad & kMxcsrControlBits, ours.Mxcsr & kMxcsrControlBits);
    ExpectOurFloatingPoint(ours, "after the load");

    ExportCall call;
    call.Export = GetProcAddress(library.get(), "guard_UpsetFloatingPointAndReturn");
    ASSERT_NE(call.Export, nullptr);
    StructuredFault fault;
    EXPECT_TRUE(RunGuarded(CallUpsettingFloatingPoint, &call, fault));
    EXPECT_NE(call.ControlWordSet, ours.X87ControlWord);
    EXPECT_NE(call.MxcsrSet & kMxcsrControlBits, ours.Mxcsr & kMxcsrControlBits);
    ExpectOurFloatingPoint(ours, "after a call that returned");

    FindConverterExport<FloatingPointReport>(library, "guard_FloatingPointAtFree")(&controlWordAtFree, &mxcsrAtFree);
    library.reset();
    // The library's unload code did set its own.
    EXPECT_NE(controlWordAtFree, 0);
    EXPECT_NE(controlWordAtFree, ours.X87ControlWord);
    EXPECT_NE(mxcsrAtFree & kMxcsrControlBits, ours.Mxcsr & kMxcsrControlBits);
    ExpectOurFloatingPoint(ours, "after the free");
}

#if defined(__i386__)
TEST_F(StructuredGuardTest, TheUnwinderReturnsWithTheCallersRegistersThoughAHandlerChangesThem) {
    struct Case {
        const char* name;
        const void* unwinder;
        bool keeps;
    };
    // The system's unwinder returns with what the fixture's handler left in
    // its context: the fixture does change them.
    const Case cases[] = {
        {"RtlUnwind", reinterpret_cast<const void*>(&RtlUnwind), false},
        {"HalvornUnwindKeepingRegisters", reinterpret_cast<const void*>(&HalvornUnwindKeepingRegisters), true},
    };
    const FARPROC unwindOwnFrame = Call("guard_UnwindOwnFrame").Export;
    for (const auto& c : cases) {
        uint32_t registers[3] = {kWatched[0], kWatched[1], kWatched[2]};
        void* const chain = HandlerChain();
        CallWatchingRegisters(reinterpret_cast<const void*>(unwindOwnFrame), reinterpret_cast<uintptr_t>(c.unwinder),
                              0, 0, registers);
        EXPECT_EQ(HandlerChain(), chain) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(registers[i] == kWatched[i], c.keeps) << c.name << ": " << DescribeRegisters(registers);
    }
}

TEST_F(StructuredGuardTest, AFaultWhoseUnwindingChangesRegistersEndsTheCallAndNothingElse) {
    for (int round = 0; round < 2; ++round) {
        ExportCall call = Call("guard_FaultUnwindingClobbers");
        StructuredFault fault;
        uint32_t registers[3] = {kWatched[0], kWatched[1], kWatched[2]};
        void* const chain = HandlerChain();
        CallWatchingRegisters(reinterpret_cast<const void*>(&RunGuarded),
                              reinterpret_cast<uintptr_t>(&CallWithoutArguments), reinterpret_cast<uintptr_t>(&call),
                              reinterpret_cast<uintptr_t>(&fault), registers);
        EXPECT_EQ(fault.Code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << round;
        EXPECT_EQ(HandlerChain(), chain) << round;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(registers[i], kWatched[i]) << round << ": " << DescribeRegisters(registers);
    }
}
#endif

}  // namespace
