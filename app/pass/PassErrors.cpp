/*
 * Drops an error whose message equals the last one for that file, and queues the other boxes for
 * ShowWaiting to open in order.
 */
#include "app/pass/PassErrors.h"
#include "platform/Application.h"
#include "platform/PathKey.h"
#include "platform/ScopeExit.h"

void TPassErrors::Failed(const std::string& file, const std::string& message) {
    std::string& shown = shown_[PathKey(file)];
    if (shown == message) return;
    shown = message;
    Later([message] { Application().ShowErrorBox(message); });
}

void TPassErrors::Mended(const std::string& file) {
    if (!shown_.empty()) shown_.erase(PathKey(file));
}

void TPassErrors::Later(std::function<void()> show) { waiting_.push_back(std::move(show)); }

void TPassErrors::ShowWaiting(const std::function<bool()>& mayGoOn) {
    if (showing_) return;
    showing_ = true;
    const ScopeExit done([this]() noexcept { showing_ = false; });
    while (!waiting_.empty() && mayGoOn()) {
        // Taken off the queue before it opens, since passes that run meanwhile may append to
        // waiting_.
        const std::function<void()> show = std::move(waiting_.front());
        waiting_.pop_front();
        show();
    }
}
