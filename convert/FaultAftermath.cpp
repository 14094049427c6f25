#include "convert/FaultAftermath.h"
#include <windows.h>
#include <algorithm>

namespace {

// Every x64 processor has SSE; 32-bit Windows also runs on processors without it.
bool HasSse() {
#if defined(__x86_64__)
    return true;
#else
    return IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) != FALSE;
#endif
}

// Pages a new guard page must stay below the caller's own, so that it never
// lands on a page the running code uses.
constexpr uintptr_t kPagesKeptFree = 4;

// Room for the dispatch of a stack overflow, the guard's handler and the
// system's unwinding up to the guard, with a wide margin.
constexpr ULONG kStackGuarantee = 64 * 1024;

}  // namespace

FloatingPointState SaveFloatingPointState() {
    FloatingPointState state;
    asm volatile("fnstcw %0" : "=m"(state.X87ControlWord));
    state.HasMxcsr = HasSse();
    if (state.HasMxcsr) asm volatile("stmxcsr %0" : "=m"(state.Mxcsr));
    return state;
}

// Not inlined: at a call the x87 register stack is empty by the calling
// convention, so nothing of the caller's is lost by emptying it.
__attribute__((noinline)) void RestoreFloatingPointState(const FloatingPointState& state) {
    asm volatile("fninit\n\tfldcw %0" : : "m"(state.X87ControlWord));
    if (state.HasMxcsr) asm volatile("ldmxcsr %0" : : "m"(state.Mxcsr));
}

void PrepareStackForOverflow() {
    ULONG guarantee = kStackGuarantee;
    if (SetThreadStackGuarantee(&guarantee)) guarantee = std::max(guarantee, kStackGuarantee);
    else guarantee = 0;
    MEMORY_BASIC_INFORMATION here{};
    if (!VirtualQuery(&here, &here, sizeof(here))) return;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const uintptr_t page = system.dwPageSize;
    const uintptr_t inUse = reinterpret_cast<uintptr_t>(&here) & ~(page - 1);
    // The stack is one reservation: a page at its bottom is never used, the
    // guarantee lies above it, and the guard page must lie above both. Windows
    // keeps the guard page just below the committed part of the stack; Wine
    // commits the whole stack and keeps its guard page at the bottom.
    const uintptr_t base = reinterpret_cast<uintptr_t>(here.AllocationBase);
    const uintptr_t floor = base + page + ((std::max<uintptr_t>(guarantee, 2 * page) + page - 1) & ~(page - 1));
    if (floor + kPagesKeptFree * page > inUse) return;
    uintptr_t address = floor;
    MEMORY_BASIC_INFORMATION region{};
    while (address < inUse && VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof(region))) {
        if (region.AllocationBase != here.AllocationBase || region.State == MEM_FREE) return;
        if (region.State == MEM_COMMIT && (region.Protect & PAGE_GUARD)) return;
        if (region.State == MEM_COMMIT && !(region.Protect & PAGE_NOACCESS)) {
            DWORD previous = 0;
            VirtualProtect(reinterpret_cast<void*>(address), page, region.Protect | PAGE_GUARD, &previous);
            return;
        }
        address = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
}
