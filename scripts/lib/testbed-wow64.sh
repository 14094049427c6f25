# Sourced inside a test bed run (testbed_run). wow64_works BUILD tells
# whether this machine runs the 32-bit build: Wine's WoW64 mode runs 32-bit
# code in the processor's 32-bit compatibility mode, and some virtual
# machines refuse it (a far call into any 32-bit code segment faults), so a
# machine that cannot start 32-bit Linux programs may or may not run them.
# The probe is a real 32-bit program of ours that only lists its tests.
wow64_works() {
    /usr/lib/wine/wine64 "$1/tests/platform/platform_tests.exe" --gtest_list_tests >/dev/null 2>&1 </dev/null
}
