/*
 * Keeps the results of the checks and works out the icon's look and tip from them when asked. Both
 * test the pause first; the tip then names the first that holds of a stopped check, unreachable
 * folders and an interval that is not positive, while a waiting box changes only the look.
 * CheckEnded clears what CheckStopped set. Watching changes just the folder count and the
 * interval, so the previous result stays in the tip until the next check ends.
 */
#include "app/tray/TrayStatus.h"
#include "platform/CodePage.h"

namespace {

constexpr wchar_t kHead[] = L"Halvorn \u2014 ";
constexpr wchar_t kEllipsis = L'\u2026';

std::wstring Count(size_t number, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(number) + L" " + (number == 1 ? one : many);
}

// head + middle + tail, the middle shortened with an ellipsis where the whole
// would not fit the tip; at a word's end when words is set and one is near.
std::wstring Fit(const std::wstring& head, std::wstring middle, const std::wstring& tail, bool words) {
    const size_t fixed = head.size() + tail.size();
    // The sizes are unsigned: without the test, a head and tail longer than the tip would wrap
    // round to a huge room.
    const size_t room = fixed < kLongestTrayTip ? kLongestTrayTip - fixed : 0;
    if (middle.size() > room) {
        // One place is kept for the ellipsis: a room of 20 leaves 19 characters of text.
        size_t keep = room > 0 ? room - 1 : 0;
        // Half a surrogate pair is no character.
        if (keep > 0 && IS_HIGH_SURROGATE(middle[keep - 1])) --keep;
        if (words) {
            // The search starts at the cut itself, so a word that ends exactly there stays whole.
            // A space in the first half is passed over, as cutting there would lose too much: with
            // keep at 19, only one at 9 or later counts.
            const size_t space = middle.rfind(L' ', keep);
            if (space != std::wstring::npos && space >= keep / 2) keep = space;
        }
        middle.resize(keep);
        while (!middle.empty() && middle.back() == L' ') middle.pop_back();
        if (room > 0) middle += kEllipsis;
    }
    // The last cut matters only when head and tail alone are over the limit.
    return (head + middle + tail).substr(0, kLongestTrayTip);
}

}  // namespace

void TTrayStatus::Watching(size_t folders, int intervalSeconds) noexcept {
    folders_ = folders;
    intervalSeconds_ = intervalSeconds;
}

void TTrayStatus::CheckEnded(const SYSTEMTIME& at, unsigned filesMade, unsigned reportsStarted,
                             std::vector<std::string> unreachable) {
    checked_ = true;
    checkedAt_ = UserTimeOfDay(at);
    filesMade_ = filesMade;
    reportsStarted_ = reportsStarted;
    unreachable_ = std::move(unreachable);
    stopped_ = false;
    error_.clear();
}

// The time, counts and unreachable folders of the last finished check stay stored, but the tip
// shows the error ahead of them.
void TTrayStatus::CheckStopped(const std::string& error) {
    stopped_ = true;
    error_ = error;
}

TrayLook TTrayStatus::Look() const noexcept {
    if (paused_) return TrayLook::Paused;
    // The interval starts at 0, so the look is Attention until Watching has brought a positive
    // one.
    if (stopped_ || boxWaiting_ || !unreachable_.empty() || intervalSeconds_ <= 0) return TrayLook::Attention;
    return TrayLook::Plain;
}

std::wstring TTrayStatus::Tip() const {
    const std::wstring head = kHead;
    if (paused_) return head + L"paused";
    // FirstWords may return one character more than the tip holds, so a long message always
    // overfills the room here and gets its ellipsis.
    if (stopped_) return Fit(head + L"the last check stopped: ", FirstWords(error_, kLongestTrayTip), L"", true);
    if (!unreachable_.empty()) {
        // The list is not empty here, so the subtraction cannot wrap. Of three folders the first
        // is named, followed by "and 2 more".
        const size_t more = unreachable_.size() - 1;
        return Fit(head + Count(unreachable_.size(), L"folder cannot", L"folders cannot") + L" be reached: ",
                   Widen(unreachable_.front()), more ? L" and " + std::to_wstring(more) + L" more" : L"", false);
    }
    if (intervalSeconds_ <= 0) return head + L"not watching: the interval is not a positive number";
    std::wstring tip = head + L"watching " + Count(folders_, L"folder", L"folders") + L" every " +
                       std::to_wstring(intervalSeconds_) + L" s";
    if (!checked_) return tip;
    std::wstring made;
    if (filesMade_) made = Count(filesMade_, L"file made", L"files made");
    if (reportsStarted_)
        made += (made.empty() ? L"" : L", ") + Count(reportsStarted_, L"report started", L"reports started");
    if (made.empty()) made = L"nothing new";
    return Fit(tip + L"\nlast check " + checkedAt_ + L": ", made, L"", false);
}

std::wstring UserTimeOfDay(const SYSTEMTIME& at) {
    wchar_t buffer[64] = {};
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &at, nullptr, buffer, 64) == 0) return {};
    return buffer;
}

std::wstring FirstWords(const std::string& message, size_t longest, UINT codePage) {
    // Counted in characters, not bytes: in a code page of double-byte
    // characters a cut by bytes can fall inside one.
    std::wstring words;
    for (const wchar_t c : Widen(message, codePage)) {
        // Leading blanks are dropped and a run becomes one space: "\r\n a \t b" gives "a b".
        const bool blank = c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
        if (blank) {
            if (!words.empty() && words.back() != L' ') words += L' ';
        } else {
            words += c;
        }
        // Stops one character past the limit: with longest 5, "abcdefgh" gives "abcdef".
        if (words.size() > longest) break;
    }
    // Half a surrogate pair is no character.
    if (!words.empty() && IS_HIGH_SURROGATE(words.back())) words.pop_back();
    while (!words.empty() && words.back() == L' ') words.pop_back();
    return words;
}
