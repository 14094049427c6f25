/*
 * Keeps the message last shown for a file and shows a new one only when it differs.
 */
#include "app/PassErrors.h"
#include "platform/Application.h"
#include "platform/PathKey.h"

void TPassErrors::Failed(const std::string& file, const std::string& message) {
    std::string& shown = shown_[PathKey(file)];
    if (shown == message) return;
    // Stored before the display, so the same failure met meanwhile is not shown twice.
    shown = message;
    Application().ShowException(message);
}

void TPassErrors::Mended(const std::string& file) {
    if (!shown_.empty()) shown_.erase(PathKey(file));
}
