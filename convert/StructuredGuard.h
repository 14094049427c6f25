// Runs code we do not control (a converter library) so that a processor fault
// or any other structured exception it leaves unhandled ends that code's call
// instead of the program.
#pragma once
#include <windows.h>
#include <string>

struct StructuredFault {
    DWORD Code = 0;
    void* Address = nullptr;
    DWORD ParameterCount = 0;
    ULONG_PTR Parameters[2] = {};
};

using GuardedCall = void (*)(void* context);

// Calls call(context). True when it returned; false when a structured
// exception left it, which is then described in fault. Handlers inside the
// call see every exception first, as they would without the guard; only one
// they all pass on ends the call, and the frames in between are unwound the
// way the system unwinds them for a handled exception. However the call
// ended, the floating-point settings are again those it started with (a
// library may change them and return, or fault before it put them back), and
// after an overflow the stack has a guard page again, so the next one is
// caught too.
//
// call must be a plain function: nothing that needs destroying and no C++
// exception may live in its frame, and nothing of ours may throw through the
// guarded frames.
bool RunGuarded(GuardedCall call, void* context, StructuredFault& fault);

#if defined(__i386__)
// The system's x86 unwinder, RtlUnwind, with its arguments, returning with
// EBX, ESI, EDI and EBP as the caller left them. RtlUnwind itself returns
// with those of the context it captured on entry, which Windows does not
// fill with the caller's and which the handlers it calls may change.
extern "C" void WINAPI HalvornUnwindKeepingRegisters(void* targetFrame, void* targetIp, EXCEPTION_RECORD* record,
                                                     void* returnValue);
#endif

// The fault as a sentence without a final point, such as "Access violation at
// address 00000000004015A0 in module 'x.dll'. Write of address 0000000000000000".
std::string DescribeFault(const StructuredFault& fault);
