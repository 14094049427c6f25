// Another copy of the program at work on a job, as the claim tests need one:
// the claim_holder fixture, a process of its own that claims the job and
// keeps it until it is ended.
#pragma once
#include <string>
#include "platform/Handles.h"

class OtherCopy {
public:
    // Claims the job of the base name in folder (ending with "\"); once held,
    // leaves an unfinished work file for the output named workFile, if any.
    OtherCopy(const std::string& folder, const std::string& base, const std::string& workFile = "");
    ~OtherCopy() { End(); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    // What its take answered ("held" or "elsewhere"), once it has.
    std::string Answer() const;
    // Ends it at once, as the task manager does.
    void End();

private:
    std::string answer_;
    UniqueKernelHandle process_;
};
