/*
 * Reaches the Unix side of Wine for tests: paths are translated by a function that Wine adds to
 * kernel32, and /bin/ln or /bin/sh is started through CreateProcessW. StartUnix tells only that a
 * program was started, so the helpers that use it then poll for a file that appears or vanishes
 * once the work is done.
 */
#include "UnixSide.h"
#include <windows.h>
#include <cctype>
#include <cstdio>
#include "support/TestSupport.h"

namespace {

using UnixFileName = char*(CDECL*)(LPCWSTR);

// With length -1 the size counts the terminating null, which the last resize drops: "ab" gives 3,
// then 2. A failed conversion gives 0 and ends as an empty string.
std::wstring Wide(const std::string& text, UINT codePage) {
    const int size = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

// Starts a Unix program; its arguments are split as Windows splits them.
bool StartUnix(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    return true;
}

// One argument as Windows splits a command line: in double quotes, each
// double quote of its own escaped.
std::wstring Quoted(const std::string& utf8) {
    std::wstring quoted = L"\"";
    for (wchar_t c : Wide(utf8, CP_UTF8)) {
        if (c == L'"') quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

}  // namespace

std::string UnixPathOf(const std::string& windowsPath) {
    const auto convert = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* unix = convert(Wide(windowsPath, CP_ACP).c_str());
    if (!unix) return {};
    std::string path = unix;
    // Wine allocates the path on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

bool MakeUnixSymlink(const std::string& target, const std::string& link) {
    if (!StartUnix(L"/bin/ln -s " + Quoted(target) + L" " + Quoted(UnixPathOf(link)))) return false;
    return WaitUntil([&] { return GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

bool MakeUnixFile(const std::string& folder, const std::string& unixName, const std::string& content) {
    // The content is written under a plain Windows name first; folder must end in a separator for
    // this to land inside it.
    const std::string staged = folder + "staged-unix-file.tmp";
    WriteTextFile(staged, content);
    std::string destination = UnixPathOf(folder);
    if (!destination.empty() && destination.back() != '/') destination += '/';
    destination += unixName;
    // The name goes through the shell's printf as octal escapes, so the
    // command line stays ASCII whatever the Unix side's character set.
    std::string escaped;
    for (unsigned char c : destination) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            escaped += static_cast<char>(c);
        } else {
            char octal[8];
            std::snprintf(octal, sizeof(octal), "\\%03o", c);
            escaped += octal;
        }
    }
    // The \" pairs survive Windows' splitting and reach the shell as quotes, which keep the
    // printed name one word: "a?b" travels as a\077b and is turned back by printf.
    const std::string script = "mv '" + UnixPathOf(staged) + "' \\\"$(printf '" + escaped + "')\\\"";
    if (!StartUnix(L"/bin/sh -c \"" + Wide(script, CP_ACP) + L"\"")) return false;
    return WaitUntil([&] { return GetFileAttributesA(staged.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

bool RunUnixScript(const std::string& script, DWORD timeoutMs) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    static unsigned counter = 0;
    const std::string base = std::string(folder) + "halvorn-unix-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++counter);
    const std::string file = base + ".sh", done = base + ".done";
    // The added last line creates the .done file that is polled for, so a script that calls exit
    // itself counts as not ended.
    WriteTextFile(file, script + "\n: >'" + UnixPathOf(done) + "'\n");
    if (!StartUnix(L"/bin/sh " + Quoted(UnixPathOf(file)))) return false;
    const bool ended = WaitUntil([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, timeoutMs);
    DeleteFileA(file.c_str());
    DeleteFileA(done.c_str());
    return ended;
}
