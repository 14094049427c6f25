/*
 * Ties an error text from a converter to the conversion running on the same thread, through a
 * thread-local pointer to the innermost scope. Scopes nest: each remembers the one before it and
 * puts it back when it ends, so they must end in reverse order.
 */
#include "convert/ConversionErrors.h"
#include "convert/ConversionPass.h"
#include "platform/Dialogs.h"

namespace {
// The conversion that runs on this thread, if any.
thread_local ConversionErrorScope* current = nullptr;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    // The search goes on behind the inserted text; otherwise replacing "a" with "ab" would find
    // its own result again without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

// The scope keeps references, so the strings and the pass must outlive it; a temporary string
// would dangle.
ConversionErrorScope::ConversionErrorScope(const std::string& jobPath, ConversionPass& pass,
                                           const std::string& workPath, const std::string& outputPath) noexcept
    : jobPath_(jobPath), pass_(pass), workPath_(workPath), outputPath_(outputPath), outer_(current) {
    current = this;
}

ConversionErrorScope::~ConversionErrorScope() { current = outer_; }

void ConversionErrorScope::Report(const std::string& text) {
    const std::string told = current ? ReplaceAll(text, current->workPath_, current->outputPath_) : text;
    const std::string message = "Job file conversion error: " + told;
    // The pass is told even when the notice turns out to be a repeat and is not shown.
    if (current) current->pass_.NoteTold(told);
    if (current && !current->pass_.FirstNotice(current->jobPath_, message)) return;
    ShowMessage(message);
}
