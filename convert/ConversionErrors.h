// The errors a converter library reports through its callback while it
// converts a job file. The callback carries nothing of ours but the text, so
// the conversion that runs is found through the thread it runs on.
#pragma once
#include <string>

class ConversionPass;

// While it lives, errors reported on this thread belong to the conversion of
// this job file within this pass.
class ConversionErrorScope {
public:
    // The converter writes the output at outputPath under workPath: a text
    // that names the work file names the output instead, the file the user
    // knows.
    ConversionErrorScope(const std::string& jobPath, ConversionPass& pass, const std::string& workPath,
                         const std::string& outputPath) noexcept;
    ~ConversionErrorScope();
    ConversionErrorScope(const ConversionErrorScope&) = delete;
    ConversionErrorScope& operator=(const ConversionErrorScope&) = delete;

    // Shows "Job file conversion error: " and the text, unless the pass has
    // shown it for this job file as it is; outside a conversion, always.
    static void Report(const std::string& text);

private:
    const std::string& jobPath_;
    ConversionPass& pass_;
    const std::string& workPath_;
    const std::string& outputPath_;
    ConversionErrorScope* outer_;
};
