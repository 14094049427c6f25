#include "convert/StructuredGuard.h"
#include <cstdio>
#include "convert/FaultAftermath.h"

// g++ has no __try, so the guard installs a frame-based handler itself, the
// kind __try/__except builds:
// - A first-chance (vectored) handler would be simpler but would snatch the
//   exceptions a library raises and handles internally (C++ throws, its own
//   __try blocks); a frame-based handler is asked only after all of those.
// - Recovery goes through the system's unwind (RtlUnwind / RtlUnwindEx), so
//   the library's termination handlers run and the frame chain stays intact
//   before control comes back to the guard.
// The handlers below are plain C with nothing to destroy: they run on the
// exception dispatcher's stack and leave it by unwinding or a non-local jump.

namespace {

void RecordFault(StructuredFault& fault, const EXCEPTION_RECORD& record) {
    fault.Code = record.ExceptionCode;
    fault.Address = record.ExceptionAddress;
    fault.ParameterCount = record.NumberParameters;
    for (DWORD i = 0; i < 2; ++i) fault.Parameters[i] = i < record.NumberParameters ? record.ExceptionInformation[i] : 0;
}

}  // namespace

#if defined(__x86_64__)

// x64: frame handlers are found through the unwind tables, so the guarded call
// is made from a small function whose unwind data names our handler. Its frame
// keeps the fault record's address where the handler finds it (establisher
// frame + 32, above the callee's home area). The handler unwinds to the landing
// label with 1 as the return value; a normal return gives 0.
extern "C" {
int HalvornCallGuarded(GuardedCall call, void* context, StructuredFault* fault);
extern const char HalvornGuardLanding[];
EXCEPTION_DISPOSITION NTAPI HalvornGuardHandler(EXCEPTION_RECORD* record, void* establisherFrame, CONTEXT* context,
                                                void* dispatcherContext);
}

asm(R"(
	.text
	.p2align 4
	.globl HalvornCallGuarded
	.def HalvornCallGuarded; .scl 2; .type 32; .endef
	.seh_proc HalvornCallGuarded
HalvornCallGuarded:
	.seh_handler HalvornGuardHandler, @except
	subq $40, %rsp
	.seh_stackalloc 40
	.seh_endprologue
	movq %r8, 32(%rsp)
	movq %rcx, %rax
	movq %rdx, %rcx
	call *%rax
	xorl %eax, %eax
	.globl HalvornGuardLanding
HalvornGuardLanding:
	addq $40, %rsp
	ret
	.seh_endproc
)");

extern "C" EXCEPTION_DISPOSITION NTAPI HalvornGuardHandler(EXCEPTION_RECORD* record, void* establisherFrame,
                                                           CONTEXT*, void* dispatcherContext) {
    if (record->ExceptionFlags & EXCEPTION_UNWIND) return ExceptionContinueSearch;
    auto* fault = *reinterpret_cast<StructuredFault**>(static_cast<char*>(establisherFrame) + 32);
    RecordFault(*fault, *record);
    auto* dispatcher = static_cast<DISPATCHER_CONTEXT*>(dispatcherContext);
    RtlUnwindEx(establisherFrame, const_cast<char*>(HalvornGuardLanding), record, reinterpret_cast<void*>(1),
                dispatcher->ContextRecord, dispatcher->HistoryTable);
    return ExceptionContinueSearch;
}

namespace {

bool CallGuarded(GuardedCall call, void* context, StructuredFault& fault) {
    return HalvornCallGuarded(call, context, &fault) == 0;
}

}  // namespace

#elif defined(__i386__)

// x86: frame handlers form a chain that starts at fs:0 in the thread's
// information block. The guard links a record into it for the call. Its
// handler unwinds the records above it (RtlUnwind returns to its caller on
// x86) and then jumps back into the guard's frame with GCC's own non-local
// goto, which restores the guard's stack and frame pointer; the guard's
// function saves every other register itself because it contains the jump
// target.
//
// Windows' x86 unwinder returns with the EBX, ESI and EDI of the context it
// captured on entry, which are not the caller's: the handler calls it through
// a wrapper that keeps them, so no code of ours depends on what the compiler
// keeps in those registers across the call.
asm(R"(
	.text
	.p2align 4
	.globl _HalvornUnwindKeepingRegisters@16
	.def _HalvornUnwindKeepingRegisters@16; .scl 2; .type 32; .endef
_HalvornUnwindKeepingRegisters@16:
	pushl %ebp
	pushl %ebx
	pushl %esi
	pushl %edi
	pushl 32(%esp)
	pushl 32(%esp)
	pushl 32(%esp)
	pushl 32(%esp)
	call *__imp__RtlUnwind@16
	popl %edi
	popl %esi
	popl %ebx
	popl %ebp
	ret $16
)");

namespace {

struct GuardRegistration {
    // First member: the system hands the record's address to the handler.
    EXCEPTION_REGISTRATION_RECORD Record;
    StructuredFault* Fault;
    void* Resume[5];
};

EXCEPTION_REGISTRATION_RECORD* FirstFrameHandler() {
    EXCEPTION_REGISTRATION_RECORD* first;
    asm volatile("movl %%fs:0, %0" : "=r"(first) : : "memory");
    return first;
}

// Through the assembler, with the record's memory as an input: the compiler
// can neither drop the link as a store that the next one overwrites nor
// leave the record's fields unwritten when it can see that the call between
// never reads them.
void SetFirstFrameHandler(EXCEPTION_REGISTRATION_RECORD* first) {
    asm volatile("movl %0, %%fs:0" : : "r"(first) : "memory");
}

}  // namespace

extern "C" EXCEPTION_DISPOSITION NTAPI HalvornGuardHandler(EXCEPTION_RECORD* record, void* establisherFrame,
                                                           CONTEXT*, void*) {
    if (record->ExceptionFlags & EXCEPTION_UNWIND) return ExceptionContinueSearch;
    auto* registration = static_cast<GuardRegistration*>(establisherFrame);
    RecordFault(*registration->Fault, *record);
    HalvornUnwindKeepingRegisters(establisherFrame, nullptr, record, nullptr);
    __builtin_longjmp(registration->Resume, 1);
}

namespace {

__attribute__((noinline)) bool CallGuarded(GuardedCall call, void* context, StructuredFault& fault) {
    GuardRegistration registration{};
    registration.Fault = &fault;
    registration.Record.Handler = HalvornGuardHandler;
    registration.Record.Next = FirstFrameHandler();
    if (__builtin_setjmp(registration.Resume)) {
        SetFirstFrameHandler(registration.Record.Next);
        return false;
    }
    SetFirstFrameHandler(&registration.Record);
    call(context);
    SetFirstFrameHandler(registration.Record.Next);
    return true;
}

}  // namespace

#else
#error "The structured exception guard supports x86 and x64 only"
#endif

bool RunGuarded(GuardedCall call, void* context, StructuredFault& fault) {
    const FloatingPointState ours = SaveFloatingPointState();
    PrepareStackForOverflow();
    const bool returned = CallGuarded(call, context, fault);
    // A library may return with settings of its own as well as fault before
    // it could put ours back; either way a later computation of ours would
    // round, or raise an exception, as the library asked.
    RestoreFloatingPointState(ours);
    if (!returned && fault.Code == EXCEPTION_STACK_OVERFLOW) PrepareStackForOverflow();
    return returned;
}

std::string DescribeFault(const StructuredFault& fault) {
    const int width = static_cast<int>(sizeof(void*) * 2);
    char address[32];
    std::snprintf(address, sizeof(address), "%0*llX", width,
                  static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(fault.Address)));
    std::string where = std::string(" at address ") + address;
    HMODULE module = nullptr;
    char moduleName[MAX_PATH] = {};
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(fault.Address), &module) &&
        GetModuleFileNameA(module, moduleName, sizeof(moduleName)) > 0) {
        const char* name = moduleName;
        for (const char* c = moduleName; *c; ++c)
            if (*c == '\\' || *c == '/') name = c + 1;
        where += std::string(" in module '") + name + "'";
    }
    switch (fault.Code) {
    case EXCEPTION_ACCESS_VIOLATION: {
        const char* access = fault.Parameters[0] == 1 ? "Write" : fault.Parameters[0] == 8 ? "Execute" : "Read";
        char target[32];
        std::snprintf(target, sizeof(target), "%0*llX", width, static_cast<unsigned long long>(fault.Parameters[1]));
        return "Access violation" + where + ". " + access + " of address " + target;
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "Division by zero" + where;
    case EXCEPTION_STACK_OVERFLOW: return "Stack overflow" + where;
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "Illegal instruction" + where;
    case EXCEPTION_PRIV_INSTRUCTION: return "Privileged instruction" + where;
    default: {
        char code[16];
        std::snprintf(code, sizeof(code), "%08lX", static_cast<unsigned long>(fault.Code));
        return std::string("External exception ") + code + where;
    }
    }
}
