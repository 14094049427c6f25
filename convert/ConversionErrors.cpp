#include "convert/ConversionErrors.h"
#include "convert/ConversionPass.h"
#include "platform/Dialogs.h"

namespace {
// The conversion that runs on this thread, if any.
thread_local ConversionErrorScope* current = nullptr;
}  // namespace

ConversionErrorScope::ConversionErrorScope(const std::string& jobPath, ConversionPass& pass) noexcept
    : jobPath_(jobPath), pass_(pass), outer_(current) {
    current = this;
}

ConversionErrorScope::~ConversionErrorScope() { current = outer_; }

void ConversionErrorScope::Report(const std::string& text) {
    const std::string message = "Job file conversion error: " + text;
    if (current) current->pass_.NoteTold(text);
    if (current && !current->pass_.FirstNotice(current->jobPath_, message)) return;
    ShowMessage(message);
}
