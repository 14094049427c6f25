// What only the Unix side of Wine can make: symbolic links and file names
// that no Windows program could create. Wine starts Unix programs through
// CreateProcess; it cannot wait for them, so each helper polls for its effect.
#pragma once
#include <windows.h>
#include <string>

// The Unix path of a Windows path.
std::string UnixPathOf(const std::string& windowsPath);
// Makes link (a Windows path) a symbolic link to target, a path as the link
// will read it ("." or ".." or a name). True once the link can be seen.
bool MakeUnixSymlink(const std::string& target, const std::string& link);
// Makes a file with content in folder under a Unix name (UTF-8) that may
// hold characters a Windows name may not. True once it is there.
bool MakeUnixFile(const std::string& folder, const std::string& unixName, const std::string& content);
// Runs a shell script on the Unix side and waits until it has ended (at most
// timeoutMs); true when it ended in time. Its output goes nowhere.
bool RunUnixScript(const std::string& script, DWORD timeoutMs = 60000);
