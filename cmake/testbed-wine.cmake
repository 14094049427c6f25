# Test programs of both builds run under the test bed's 64-bit Wine, which
# runs 32-bit programs in its WoW64 mode. The path is the one inside the test
# bed's tree, where CTest runs (scripts/lib/testbed.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
