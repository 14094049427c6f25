// Where the program's library loads look. A library found in the folder the
// program was started from, or in the program's own folder before the
// system's, could be anyone's: only the system folder, the program's folder
// and a converter's own folder are searched.
#pragma once
#include <windows.h>
#include <string>
#include "platform/Handles.h"

// Takes the current folder (and, where the system can, the PATH folders) out
// of every later library search of the process. Called first thing at start.
// True when the system keeps to its default folders; on older systems only the
// current folder goes.
bool RestrictLibrarySearch();

// LoadLibraryEx flags for a library at a full path whose dependencies are
// looked for in its own folder first, then in the default folders.
DWORD OwnFolderLoadFlags();

// Loads the library at a full path with OwnFolderLoadFlags. Where that finds
// the library but not a library it needs (a vendor's runtime kept in a folder
// on PATH, which the restricted search leaves out), it tries once more in the
// classic order: its own folder first, then the system's folders, then PATH;
// never the current folder. Null when it does not load; error then holds the
// system's reason.
HMODULE LoadLibraryFromItsFolder(const std::string& path, DWORD& error);

// A system library by its file name, loaded from the system folder only.
UniqueModule LoadSystemLibrary(const std::string& fileName);
