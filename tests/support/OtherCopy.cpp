/*
 * Launches the fixture as a process of its own, reads what it answers from the ".holder" file next
 * to the job, and kills it on request. The constructor does not wait for the claim, so a test
 * calls Answer before relying on it. End may run repeatedly, since without a process handle it
 * returns at once.
 */
#include "support/OtherCopy.h"
#include "support/TestSupport.h"

OtherCopy::OtherCopy(const std::string& folder, const std::string& base, const std::string& workFile)
    : answer_(folder + base + ".holder") {
    // The fixture lies beside the test programs' folders: tests\<subsystem>\.. \fixtures\claim_holder.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program = self;
    program = program.substr(0, program.find_last_of('\\')) + "\\..\\fixtures\\claim_holder\\claim_holder.exe";
    // A backslash before a closing quote would escape it: the folder's last
    // one is doubled.
    std::string commandLine = "\"" + program + "\" \"" + folder + (folder.back() == '\\' ? "\\" : "") + "\" \"" +
                              base + "\" " + workFile;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        process_.reset(info.hProcess);
        CloseHandle(info.hThread);
    }
}

std::string OtherCopy::Answer() const {
    std::string answer;
    // The wait pumps this thread's messages; when the scaled 20 seconds run out, the answer is an
    // empty string.
    WaitUntil([&] { return !(answer = ReadTextFile(answer_)).empty(); }, 20000);
    DeleteFileA(answer_.c_str());
    return answer;
}

void OtherCopy::End() {
    if (!process_) return;
    TerminateProcess(process_.get(), 1);
    // TerminateProcess returns before the process is gone, so this waits, within a bound, for its
    // handles to be closed.
    WaitForSingleObject(process_.get(), WaitBound(20000));
    process_.reset();
}
