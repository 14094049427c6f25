// Boxes the system itself would show from inside the program: "There is no
// disk in the drive" for a card reader or a stick that is gone, and the box
// for a file the loader cannot open. A watched folder there must count as one
// that cannot be reached, not hold the watching until someone answers.
#pragma once
#include <windows.h>

// Adds SEM_FAILCRITICALERRORS and SEM_NOOPENFILEERRORBOX to the process's
// error mode, keeping whatever it was given. Called first thing at start.
void PreventSystemErrorBoxes() noexcept;
