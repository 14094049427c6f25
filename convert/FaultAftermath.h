// What a fault inside a guarded library leaves behind in our thread, and how
// the guard puts it right once the library's frames are gone.
#pragma once
#include <cstdint>

// The floating-point settings the program computes with: the x87 control word
// (precision, rounding, exception masks) and the SSE control/status register.
// A library may change them while it runs and put them back before it returns;
// a fault skips its putting back.
struct FloatingPointState {
    uint16_t X87ControlWord = 0;
    uint32_t Mxcsr = 0;
    bool HasMxcsr = false;
};

FloatingPointState SaveFloatingPointState();
// Also empties the x87 register stack and clears its pending exceptions, which
// a computation cut short by the fault can leave behind.
void RestoreFloatingPointState(const FloatingPointState& state);

// A stack overflow is raised while some of the stack is still left, the
// thread's guarantee, in which the exception's dispatch and the guard's
// unwinding run. Makes the guarantee large enough for them and makes sure a
// guard page lies above it: raising an overflow uses the guard page up, and
// without a new one the next overflow would end the process.
void PrepareStackForOverflow();
